import { formatDateTime } from '../format';
import { ledgerAmount } from './accounts';

interface LedgerRow {
  id: string;
  created_at: string;
  /** Positive raises the debt, negative lowers it. */
  amount: number;
}

interface AccountLedgerProps<Row extends LedgerRow> {
  rows: Row[];
  operation: (row: Row) => string;
  /** Gives the ledger a column of its own for the payment method. */
  method?: (row: Row) => string;
  /** Shown in place of the rows once an empty ledger has loaded. */
  empty?: { text: string; loading: boolean };
}

/** The movements of an account's debt, newest as the core orders them. */
export function AccountLedger<Row extends LedgerRow>({ rows, operation, method, empty }: AccountLedgerProps<Row>) {
  const columns = method ? 4 : 3;
  return (
    <div class="table-wrap">
      <table class="data-table compact">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>العملية</th>
            {method && <th>الطريقة</th>}
            <th>المبلغ</th>
          </tr>
        </thead>
        <tbody>
          {empty && rows.length === 0 && !empty.loading && (
            <tr>
              <td class="empty" colSpan={columns}>
                {empty.text}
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
                <td>{operation(r)}</td>
                {method && <td>{method(r)}</td>}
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
