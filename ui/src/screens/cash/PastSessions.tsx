import { call } from '../../bridge';
import type { SessionSummary } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { DifferenceBadge } from './DifferenceBadge';

export const PAST_SESSIONS_LIMIT = 30;

/** The closed sessions among the most recent ones, with what each drawer held against what it should. */
export function PastSessions({ onShowReport }: { onShowReport: (report: SessionSummary) => void }) {
  const [rows, loading] = useLoad(() => call('listSessions', { limit: PAST_SESSIONS_LIMIT }), [], []);
  const closed = rows.filter((r) => r.closed_at);
  return (
    <section class="cash-section">
      <h2 class="section-title">الصناديق السابقة</h2>
      <div class="table-wrap">
        <table class="data-table compact past-sessions">
          <thead>
            <tr>
              <th>#</th>
              <th>الافتتاح</th>
              <th>الإغلاق</th>
              <th>المتوقع</th>
              <th>المعدود</th>
              <th>الفرق</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {closed.length === 0 && !loading && (
              <tr>
                <td class="empty" colSpan={7}>
                  لا توجد صناديق مغلقة بعد
                </td>
              </tr>
            )}
            {closed.map((s) => (
              <tr key={s.id}>
                <td class="num">
                  <span dir="ltr">{s.number}</span>
                </td>
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(s.opened_at)}</span>
                </td>
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(s.closed_at)}</span>
                </td>
                <td class="num">
                  <span dir="ltr">{formatMoney(s.expected_cash)}</span>
                </td>
                <td class="num">
                  <span dir="ltr">{formatMoney(s.counted_cash)}</span>
                </td>
                <td>
                  <DifferenceBadge difference={s.difference ?? 0} />
                </td>
                <td class="cell-actions">
                  {s.report && (
                    <button
                      type="button"
                      class="icon-btn icon-btn-sm"
                      title="تقرير Z"
                      aria-label={`تقرير Z #${s.number}`}
                      onClick={() => onShowReport(s.report!)}
                    >
                      <Icon name="printer" size={18} />
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
