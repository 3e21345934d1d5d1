import type { DocumentRow, DocumentType } from '../../bridge/documentTypes';
import { formatMoney } from '../../format';
import { emptyListText } from './documentsModel';
import { StatusBadge } from './StatusBadge';

interface DocumentsTableProps {
  type: DocumentType;
  rows: DocumentRow[];
  loading: boolean;
  onOpen: (row: DocumentRow) => void;
}

export function DocumentsTable({ type, rows, loading, onOpen }: DocumentsTableProps) {
  return (
    <div class="table-wrap">
      <table class="data-table documents-table">
        <thead>
          <tr>
            <th>الرقم</th>
            <th>التاريخ</th>
            <th>الزبون</th>
            <th>المجموع</th>
            <th>الحالة</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} class="is-clickable" onClick={() => onOpen(row)}>
              <td class="code">{row.ref}</td>
              <td class="num" dir="ltr">
                {row.issue_date}
              </td>
              <td>
                <span class="name-cell">
                  <bdi class="name">{row.customer_name}</bdi>
                  {row.source === 'whatsapp' && (
                    <span class="badge badge-sm badge-brand" title="واتساب">
                      📱
                    </span>
                  )}
                </span>
              </td>
              <td class="num" dir="ltr">
                {formatMoney(row.total)}
              </td>
              <td>
                <StatusBadge status={row.status} small />
              </td>
            </tr>
          ))}
          {rows.length === 0 && !loading && (
            <tr>
              <td colSpan={5} class="empty">
                {emptyListText(type)}
              </td>
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
