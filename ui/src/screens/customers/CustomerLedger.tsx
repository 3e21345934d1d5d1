import type { CustomerLedgerRow } from '../../bridge/commands';
import { formatDateTime, paymentMethodLabel } from '../../format';
import { ledgerAmount } from '../../components/accounts';
import { ledgerKindLabel } from './customerForm';

export function CustomerLedger({ rows, loading }: { rows: CustomerLedgerRow[]; loading: boolean }) {
  return (
    <div class="table-wrap">
      <table class="data-table compact">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>العملية</th>
            <th>الطريقة</th>
            <th>المبلغ</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={4}>
                لا توجد عمليات
              </td>
            </tr>
          )}
          {rows.map((r) => {
            const amount = ledgerAmount(r);
            return (
              <tr key={r.id}>
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(r.created_at)}</span>
                </td>
                <td>{ledgerKindLabel(r.kind)}</td>
                <td>{r.method ? paymentMethodLabel(r.method) : '—'}</td>
                <td class={`num tone-${amount.tone}`}>
                  <span dir="ltr">{amount.text}</span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
