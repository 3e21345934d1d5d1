import type { CustomerRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { formatMoney } from '../../format';
import { creditLimitText } from './customerForm';

interface CustomersTableProps {
  rows: CustomerRow[];
  loading: boolean;
  onOpen: (row: CustomerRow) => void;
  onEdit: (row: CustomerRow) => void;
}

export function CustomersTable({ rows, loading, onOpen, onEdit }: CustomersTableProps) {
  return (
    <div class="table-wrap">
      <table class="data-table customers-table">
        <thead>
          <tr>
            <th>الاسم</th>
            <th>الهاتف</th>
            <th>الدين</th>
            <th>السقف</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={5}>
                لا يوجد زبناء
              </td>
            </tr>
          )}
          {rows.map((c) => (
            <tr key={c.id} class="is-clickable" onClick={() => onOpen(c)}>
              <td>
                <span class="name-cell">
                  <span class="name" dir="auto">
                    {c.name}
                  </span>
                </span>
              </td>
              <td>{c.phone ? <span class="code">{c.phone}</span> : '—'}</td>
              <td>
                {c.balance > 0 ? (
                  <span class="badge badge-amber num" dir="ltr">
                    {formatMoney(c.balance)}
                  </span>
                ) : (
                  '—'
                )}
              </td>
              <td class="num">
                <span dir={c.credit_limit > 0 ? 'ltr' : undefined}>{creditLimitText(c.credit_limit)}</span>
              </td>
              <td class="cell-actions">
                <button
                  type="button"
                  class="icon-btn icon-btn-sm"
                  title="تعديل"
                  aria-label={`تعديل ${c.name}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    onEdit(c);
                  }}
                >
                  <Icon name="edit" size={16} />
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
