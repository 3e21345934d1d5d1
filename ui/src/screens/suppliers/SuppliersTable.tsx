import type { SupplierRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { formatMoney } from '../../format';

interface SuppliersTableProps {
  rows: SupplierRow[];
  loading: boolean;
  onOpen: (row: SupplierRow) => void;
  onEdit: (row: SupplierRow) => void;
}

export function SuppliersTable({ rows, loading, onOpen, onEdit }: SuppliersTableProps) {
  return (
    <div class="table-wrap">
      <table class="data-table suppliers-table">
        <thead>
          <tr>
            <th>الاسم</th>
            <th>الهاتف</th>
            <th>المستحق</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={4}>
                لا يوجد موردون
              </td>
            </tr>
          )}
          {rows.map((s) => (
            <tr key={s.id} class="is-clickable" onClick={() => onOpen(s)}>
              <td>
                <span class="name-cell">
                  <span class="name" dir="auto">
                    {s.name}
                  </span>
                </span>
              </td>
              <td>{s.phone ? <span class="code">{s.phone}</span> : '—'}</td>
              <td>
                {s.balance > 0 ? (
                  <span class="badge badge-red num" dir="ltr">
                    {formatMoney(s.balance)}
                  </span>
                ) : (
                  '—'
                )}
              </td>
              <td class="cell-actions">
                <button
                  type="button"
                  class="icon-btn icon-btn-sm"
                  title="تعديل"
                  aria-label={`تعديل ${s.name}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    onEdit(s);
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
