// Records of the messaging accountant, as the platform describes them (wire field names).

export type WaContactRole = 'owner' | 'manager';

/** A phone number allowed to write to the accountant. */
export interface WaContact {
  id: string;
  phone: string;
  name?: string | null;
  role: string;
}

export interface WaUsage {
  ai_left: number;
  day_messages: number;
  msg_cap: number;
}

/** A command received by message. `amount` in centimes. */
export interface WaRecentRow {
  created_at: string;
  kind: string;
  payload: {
    amount?: number | null;
    name?: string | null;
    reason?: string | null;
    category?: string | null;
    by?: string | null;
  };
  status: string;
  result?: string | null;
}

export interface WaFeature {
  icon: string;
  title: string;
  text: string;
}

/** The platform's own wording of the presentation; each part optional. */
export interface WaMarketing {
  headline?: string;
  subheadline?: string;
  note?: string;
  features?: WaFeature[];
}

export interface WaOverview {
  paired: boolean;
  connection_status?: string;
  connected_phone?: string | null;
  usage?: WaUsage | null;
  contacts?: WaContact[];
  recent?: WaRecentRow[];
  marketing?: WaMarketing | null;
}

export interface WaConnectAnswer {
  ok: boolean;
  /** A PNG image in base64. */
  qr?: string;
  message?: string;
}

export interface WaState {
  status: string;
}
