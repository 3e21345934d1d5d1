import type { SessionRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { formatDateTime } from '../../format';

export function SessionHeader({ session }: { session: SessionRow }) {
  return (
    <section class="card session-header">
      <span class="session-icon">
        <Icon name="cash" size={24} />
      </span>
      <div>
        <h2 class="session-title">
          الصندوق <bdi dir="ltr">#{session.number}</bdi>
        </h2>
        <p class="muted">
          <span dir="ltr">{formatDateTime(session.opened_at)}</span>
          <span class="dot-sep">·</span>
          فتحه: <bdi>{session.user_name ?? '—'}</bdi>
        </p>
      </div>
    </section>
  );
}
