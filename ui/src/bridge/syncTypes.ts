// Records of the link with the online-store platform.

/** The link as the top bar and the settings tab show it; absent values are null. */
export interface SyncStatus {
  paired: boolean;
  baseUrl: string | null;
  storeName: string | null;
  deviceName: string | null;
  lastSyncAt: string | null;
  lastError: string | null;
  /** Stock movements and outbox records still waiting for the platform. */
  pendingMovements: number;
  openConflicts: number;
  /** The last problem importing website orders. */
  onlineError: string | null;
  /** A pass is running. */
  syncing: boolean;
  /** The machine's network, as this page last reported it. */
  online: boolean;
}

/** An open overselling alert, newest first. */
export interface ConflictRow {
  id: string;
  item_key: string;
  product_id: string | null;
  product_name: string | null;
  detected_at: string;
  local_qty: number;
  platform_available: number;
  note: string | null;
}

export interface DeliveryCity {
  id: number;
  name: string;
  /** Centimes. */
  price: number;
}

export interface CitiesRecord {
  cities: DeliveryCity[];
  defaultCityId: number | null;
  fetchedAt: string;
}

/** The remote commands a pass carried out, and the ones that failed. */
export interface RemotePassCounts {
  applied: number;
  failed: number;
}
