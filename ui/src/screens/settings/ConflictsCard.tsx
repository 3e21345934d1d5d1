import { call, type ConflictRow } from '../../bridge';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { formatDateTime } from '../../format';
import { runActionAsync } from '../../state/actions';

/** The items sold at the counter and online at once, until the owner has dealt with them. */
export function ConflictsCard() {
  const [conflicts] = useLoad<ConflictRow[]>(() => call('listConflicts', {}), [], []);
  return (
    <section class="card settings-narrow" aria-label="تنبيهات البيع الزائد">
      <h2 class="card-title">
        <Icon name="alert" />
        تنبيهات البيع الزائد
      </h2>
      {conflicts.length === 0 ? (
        <p class="muted">لا توجد تنبيهات ✓</p>
      ) : (
        <ul class="conflict-list">
          {conflicts.map((conflict) => (
            <li key={conflict.id} class="conflict-row">
              <div>
                <strong>{conflict.product_name}</strong>
                <div class="muted small">
                  <span dir="ltr">{formatDateTime(conflict.detected_at)}</span> · المتوفر في المنصة:{' '}
                  {conflict.platform_available}
                </div>
              </div>
              <button
                type="button"
                class="btn"
                onClick={() => void runActionAsync(() => call('resolveConflict', { id: conflict.id }))}
              >
                تمت المعالجة
              </button>
            </li>
          ))}
        </ul>
      )}
      <p class="note">
        يحدث التنبيه عندما يُباع نفس آخر قطعة في المحل وفي الموقع. البيع في المحل لا يُرفض أبداً؛ عدّل الطلب الأونلاين أو
        أعد التزويد.
      </p>
    </section>
  );
}
