// The commands of the core, with their arguments and results. Every call from the screens goes
// through `call` (client.ts), which is typed from this one table.

export type Role = 'owner' | 'manager' | 'cashier';

export type Permission =
  | 'sell'
  | 'discount'
  | 'refund'
  | 'cash_moves'
  | 'view_costs'
  | 'reports'
  | 'products'
  | 'stock'
  | 'purchases'
  | 'expenses'
  | 'customers'
  | 'suppliers'
  | 'users'
  | 'settings'
  | 'sync'
  | 'documents'
  | 'cash_book'
  | 'whatsapp'
  | 'backup';

export type Phase = 'boot' | 'setup' | 'locked' | 'ready' | 'error';

export interface Actor {
  id: string;
  name: string;
  role: Role;
}

export interface AppSnapshot {
  phase: Phase;
  error: string;
  actor: Actor | null;
  storeName: string;
  version: string;
  permissions: Permission[];
  lastError: string | null;
  lastSavedAt: string | null;
  nativeShell: boolean;
  /** The screen the core opened with the session ("settings" after setup, "pos" after sign-in). */
  screen?: string;
}

/** A refused PIN: `waitMs` > 0 while the lock-out runs; `message` is ready to show. */
export interface PinRefusal {
  ok: false;
  waitMs: number;
  message: string;
}

export type SignInResult = { ok: true; snapshot: AppSnapshot } | PinRefusal;

export type ApproveResult = { ok: true; ticket: string; approver: Actor } | PinRefusal;

export interface BackupFile {
  name: string;
  /** The file's bytes as base64. */
  data: string;
}

export interface JournalCheck {
  ok: boolean;
  entries: number;
  brokenAt?: number;
  reason?: 'chain' | 'hash' | 'sale_modified' | string;
}

export interface UserRow {
  id: string;
  name: string;
  role: Role;
  active: number;
  created_at: string;
}

export interface DeviceSettings {
  osk: boolean;
  oskLang: 'ar' | 'fr';
  oskLarge: boolean;
  printer: string;
  drawerPin5: boolean;
  drawerOnCash: boolean;
}

type NoArgs = Record<string, never>;

/** `approval`: a ticket from `approve`, accepted by every guarded command. */
export interface Guarded {
  approval?: string;
}

export interface CommandTable {
  startUp: { args: NoArgs; result: AppSnapshot };
  appState: { args: NoArgs; result: AppSnapshot };
  setupShop: {
    args: { storeName: string; ownerName: string; ownerPin: string; recoveryPassword: string };
    result: AppSnapshot;
  };
  restoreShop: { args: { backup: string; recoveryPassword: string } & Guarded; result: AppSnapshot };
  signIn: { args: { pin: string }; result: SignInResult };
  lock: { args: NoArgs; result: AppSnapshot };
  reportActivity: { args: NoArgs; result: null };
  approve: { args: { perm: Permission; reason: string; pin: string }; result: ApproveResult };
  exportBackup: { args: Guarded; result: BackupFile };
  listBackups: { args: Guarded; result: string[] };
  readBackup: { args: { name: string } & Guarded; result: BackupFile };
  verifyJournal: { args: Guarded; result: JournalCheck };
  getAllSettings: { args: NoArgs; result: Record<string, string> };
  getSetting: { args: { key: string }; result: string };
  saveSettings: { args: { values: Record<string, string> } & Guarded; result: null };
  listUsers: { args: NoArgs; result: UserRow[] };
  addUser: { args: { name: string; role: Role; pin: string } & Guarded; result: UserRow };
  setUserActive: { args: { userId: string; active: boolean } & Guarded; result: null };
  changeUserPin: { args: { userId: string; pin: string } & Guarded; result: null };
  /** `touch`: this screen reports touch points; gives `osk` while nothing is stored for it. */
  loadDeviceSettings: { args: { touch?: boolean }; result: Partial<DeviceSettings> };
  updateDeviceSettings: {
    args: { changes: Partial<DeviceSettings>; touch?: boolean };
    result: Partial<DeviceSettings>;
  };
}

export type CommandName = keyof CommandTable;
export type CommandArgs<K extends CommandName> = CommandTable[K]['args'];
export type CommandResult<K extends CommandName> = CommandTable[K]['result'];

/** The host's own device commands, reachable only in the native window. */
export interface NativeCommandTable {
  list_printers: { args: NoArgs; result: { printers: string[]; default: string | null } };
  print_raw: { args: { printer: string; data: number[]; jobName?: string | null }; result: number };
  open_cash_drawer: { args: { printer: string; pin5?: boolean | null }; result: null };
}

export type NativeCommandName = keyof NativeCommandTable;

/** Records the core pushes to the page. */
export type CoreEvent =
  | { type: 'locked' }
  | { type: 'saved'; lastSavedAt: string }
  | { type: 'saveError'; message: string }
  | ({ type: 'state' } & AppSnapshot);

/** Reply record of both transports. */
export type BridgeReply<T> =
  | { ok: true; result: T }
  | { ok: false; error: { name?: string; code?: string; message?: string } };
