import type { SyncStatus } from '../bridge';
import { formatRelative } from '../format';

export type PillTone = 'grey' | 'amber' | 'green';

export interface SyncPillView {
  text: string;
  tone: PillTone;
  icon: 'cloud' | 'cloudOff';
}

/** What the top bar's link pill says about the link, first matching state wins. */
export function syncPillView(status: SyncStatus, now: number = Date.now()): SyncPillView {
  if (!status.paired) return { text: 'محلي فقط', tone: 'grey', icon: 'cloudOff' };
  const failing = status.lastError !== null && status.lastError !== '';
  const tone: PillTone = !status.online || failing ? 'amber' : 'green';
  const icon = status.online ? 'cloud' : 'cloudOff';
  if (!status.online) return { text: `بدون إنترنت · ${status.pendingMovements} في الانتظار`, tone, icon };
  if (status.syncing) return { text: 'مزامنة…', tone, icon };
  if (failing) return { text: 'خطأ مزامنة', tone, icon };
  return { text: `متزامن · ${formatRelative(status.lastSyncAt, now)}`, tone, icon };
}
