import type { DocumentLineTotals } from '../../bridge/documentTypes';
import { Icon } from '../../components/Icon';
import { formatMoney } from '../../format';
import { isBlankRow, VAT_CHOICES, type EditorRow } from './documentsModel';

interface LineRowProps {
  row: EditorRow;
  figures: DocumentLineTotals | undefined;
  canRemove: boolean;
  onChange: (changes: Partial<EditorRow>) => void;
  onRemove: () => void;
}

function vatOptions(current: string): string[] {
  const choices = VAT_CHOICES.map(String);
  return choices.includes(current) ? choices : [...choices, current];
}

/** One line of the editor: what is typed here is sent as typed; the amount is the core's. */
export function LineRow({ row, figures, canRemove, onChange, onRemove }: LineRowProps) {
  const text = (field: keyof EditorRow) => (e: Event) => onChange({ [field]: (e.currentTarget as HTMLInputElement).value });
  return (
    <tr class="document-line">
      <td class="line-name">
        <input type="text" placeholder="Désignation" aria-label="البيان" value={row.name} onInput={text('name')} />
        <input type="text" class="line-description" placeholder="وصف (اختياري)" aria-label="الوصف" value={row.description} onInput={text('description')} />
      </td>
      <td>
        <input type="text" class="line-num" inputMode="decimal" aria-label="الكمية" value={row.qty} onInput={text('qty')} />
      </td>
      <td>
        <input type="text" class="line-unit" placeholder="u" aria-label="الوحدة" value={row.unit} onInput={text('unit')} />
      </td>
      <td>
        <input type="text" class="line-num" inputMode="decimal" aria-label="الثمن" value={row.price} onInput={text('price')} />
      </td>
      <td>
        <input type="text" class="line-num" inputMode="decimal" aria-label="خصم %" value={row.discount} onInput={text('discount')} />
      </td>
      <td>
        <select aria-label="TVA %" value={row.vat} onChange={text('vat')}>
          {vatOptions(row.vat).map((v) => (
            <option key={v} value={v}>
              {v}
            </option>
          ))}
        </select>
      </td>
      <td class="num line-amount" dir="ltr">
        {isBlankRow(row) || !figures ? '—' : formatMoney(figures.total)}
      </td>
      <td class="cell-actions">
        <button type="button" class="icon-btn icon-btn-sm icon-btn-danger" aria-label="حذف السطر" disabled={!canRemove} onClick={onRemove}>
          <Icon name="trash" />
        </button>
      </td>
    </tr>
  );
}
