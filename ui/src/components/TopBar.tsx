import { call, type SessionRow, type SyncStatus } from '../bridge';
import { formatClock, formatShortDate, roleLabel } from '../format';
import { appState } from '../state/app';
import { openScreen } from '../state/screens';
import { lock } from '../state/session';
import { Icon } from './Icon';
import { Mark } from './Mark';
import { syncPillView } from './syncPill';
import { useClock } from './useClock';
import { useLoad } from './useLoad';
import { useSyncStatus } from './useSyncStatus';

function SessionPill() {
  // Read again after every action; nothing is drawn until the first answer.
  const [session] = useLoad<SessionRow | null | undefined>(() => call('currentSession', {}), [], undefined);
  if (session === undefined) return null;
  if (session) {
    return (
      <span class="pill pill-green">
        الصندوق مفتوح <strong dir="ltr">#{session.number}</strong>
      </span>
    );
  }
  return (
    <button type="button" class="pill pill-amber" onClick={() => openScreen('cash')}>
      الصندوق مغلق — افتحه للبيع
    </button>
  );
}

function SavePill() {
  const message = appState.lastError.value;
  if (!message) return null;
  return (
    <span class="pill pill-red" title={message}>
      <Icon name="alert" size={16} />
      تعذر الحفظ: {message}
    </span>
  );
}

function StockAlertsPill({ count }: { count: number }) {
  if (count <= 0) return null;
  return (
    <button type="button" class="pill pill-red" onClick={() => openScreen('settings')}>
      <Icon name="alert" size={16} /> {count} تنبيه مخزون
    </button>
  );
}

function SyncPill({ status }: { status: SyncStatus }) {
  const view = syncPillView(status);
  return (
    <button
      type="button"
      class={`pill pill-${view.tone}`}
      title="مزامنة الآن"
      onClick={() => void call('syncNow', {}).catch(() => {})}
    >
      <Icon name={view.icon} size={16} />
      {view.text}
    </button>
  );
}

export function TopBar() {
  const now = useClock();
  const actor = appState.actor.value;
  const storeName = appState.storeName.value;
  const link = useSyncStatus();
  return (
    <header class="topbar">
      <div class="brand">
        <Mark size="sm" />
        <div class="brand-text">
          <strong>Qasirola POS</strong>
          <span class="brand-store" title={storeName}>
            {storeName}
          </span>
        </div>
      </div>
      <div class="status-pills">
        <SessionPill />
        {link && <StockAlertsPill count={link.openConflicts} />}
        <SavePill />
        {link && <SyncPill status={link} />}
      </div>
      <div class="topbar-clock" dir="ltr">
        <strong>{formatClock(now)}</strong>
        <span>{formatShortDate(now)}</span>
      </div>
      {actor && (
        <div class="user-badge">
          <span class="avatar" aria-hidden="true">
            {Array.from(actor.name)[0] ?? '?'}
          </span>
          <div class="user-text">
            <strong>{actor.name}</strong>
            <span>{roleLabel(actor.role)}</span>
          </div>
          <button type="button" class="icon-btn" title="قفل" aria-label="قفل" onClick={() => void lock()}>
            <Icon name="lock" size={20} />
          </button>
        </div>
      )}
    </header>
  );
}
