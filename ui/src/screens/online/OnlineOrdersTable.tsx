import type { OnlineOrderRow } from '../../bridge';
import { OnlineOrderLine } from './OnlineOrderLine';

const COLUMNS = ['الطلب', 'الفاتورة', 'تاريخ التسليم', 'الزبون', 'المدينة', 'القطع', 'التوصيل', 'المجموع', 'المستحق', 'الحالة'];

interface OnlineOrdersTableProps {
  rows: readonly OnlineOrderRow[];
  loading: boolean;
  selected: readonly string[];
  onToggle: (id: string) => void;
}

export function OnlineOrdersTable({ rows, loading, selected, onToggle }: OnlineOrdersTableProps) {
  return (
    <div class="table-wrap">
      <table class="data-table online-orders-table">
        <thead>
          <tr>
            <th class="check-cell" />
            {COLUMNS.map((c) => (
              <th key={c}>{c}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={COLUMNS.length + 1}>
                لا توجد طلبات. تصل الطلبات المسلَّمة من متجرك تلقائياً مع المزامنة.
              </td>
            </tr>
          )}
          {rows.map((row) => (
            <OnlineOrderLine key={row.id} row={row} selected={selected.includes(row.id)} onToggle={onToggle} />
          ))}
        </tbody>
      </table>
    </div>
  );
}
