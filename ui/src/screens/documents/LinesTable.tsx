import type { LiveTotals } from './useDocumentTotals';
import type { EditorRow } from './documentsModel';
import { LineRow } from './LineRow';

interface LinesTableProps {
  rows: EditorRow[];
  live: LiveTotals;
  onChange: (key: number, changes: Partial<EditorRow>) => void;
  onRemove: (key: number) => void;
}

export function LinesTable({ rows, live, onChange, onRemove }: LinesTableProps) {
  return (
    <div class="table-wrap document-lines">
      <table class="data-table compact">
        <thead>
          <tr>
            <th>البيان</th>
            <th>الكمية</th>
            <th>الوحدة</th>
            <th>الثمن</th>
            <th>خصم %</th>
            <th>TVA %</th>
            <th>المبلغ</th>
            <th aria-label="حذف" />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <LineRow
              key={row.key}
              row={row}
              figures={live.lines.get(row.key)}
              canRemove={rows.length > 1}
              onChange={(changes) => onChange(row.key, changes)}
              onRemove={() => onRemove(row.key)}
            />
          ))}
        </tbody>
      </table>
    </div>
  );
}
