import { call } from '../../bridge';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney, paymentMethodLabel } from '../../format';
import { monthRange } from './cashForms';

/** This calendar month's expenses, every method; nothing at all when there are none. */
export function MonthExpenses() {
  const [rows] = useLoad(() => call('listExpenses', monthRange(new Date())), [], []);
  if (rows.length === 0) return null;
  const total = rows.reduce((sum, r) => sum + r.amount, 0);
  return (
    <section class="cash-section">
      <h2 class="section-title">
        مصاريف هذا الشهر · <span dir="ltr">{formatMoney(total)}</span>
      </h2>
      <div class="table-wrap">
        <table class="data-table compact">
          <thead>
            <tr>
              <th>التاريخ</th>
              <th>الفئة</th>
              <th>الطريقة</th>
              <th>المبلغ</th>
              <th>ملاحظة</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.id}>
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(r.created_at)}</span>
                </td>
                <td>
                  <bdi>{r.category}</bdi>
                </td>
                <td>{paymentMethodLabel(r.method)}</td>
                <td class="num">
                  <span dir="ltr">{formatMoney(r.amount)}</span>
                </td>
                <td>
                  <bdi>{r.note || '—'}</bdi>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
