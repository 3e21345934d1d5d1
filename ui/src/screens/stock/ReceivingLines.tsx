import { Icon } from '../../components/Icon';
import { formatMoney } from '../../format';
import { lineTotal, marginBadge, parseUnitCost, salePrice, setLineVariant, updateLine, type ReceivingLine } from './receivingModel';

interface ReceivingLinesProps {
  lines: ReceivingLine[];
  withCosts: boolean;
  onLines: (update: (lines: ReceivingLine[]) => ReceivingLine[]) => void;
}

function Margin({ line }: { line: ReceivingLine }) {
  const badge = marginBadge(salePrice(line), parseUnitCost(line));
  if (!badge) return <span class="muted">—</span>;
  return (
    <span class={`badge badge-sm badge-${badge.tone}`} dir="ltr">
      {badge.text}
    </span>
  );
}

export function ReceivingLines({ lines, withCosts, onLines }: ReceivingLinesProps) {
  const columns = withCosts ? 8 : 7;
  return (
    <div class="table-wrap">
      <table class="data-table receiving-table">
        <thead>
          <tr>
            <th>المنتج</th>
            <th>الخيار</th>
            <th>الكمية</th>
            <th>ثمن الشراء / وحدة</th>
            <th>ثمن البيع</th>
            {withCosts && <th>الهامش</th>}
            <th>المجموع</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {lines.length === 0 && (
            <tr>
              <td class="empty" colSpan={columns}>
                امسح البضاعة المستلمة واحدة تلو الأخرى، أو ابحث بالاسم
              </td>
            </tr>
          )}
          {lines.map((l) => (
            <tr key={l.key}>
              <td>
                <bdi class="name">{l.name}</bdi>
                {withCosts && l.currentCost !== null && (
                  <small class="line-sub muted">
                    التكلفة الحالية <span dir="ltr">{formatMoney(l.currentCost)}</span>
                  </small>
                )}
              </td>
              <td>
                {l.variants.length === 0 ? (
                  '—'
                ) : (
                  <select
                    aria-label={`الخيار: ${l.name}`}
                    value={l.variantId ?? ''}
                    onChange={(e) => {
                      const id = (e.currentTarget as HTMLSelectElement).value || null;
                      onLines((all) => setLineVariant(all, l.key, id));
                    }}
                  >
                    <option value="">المنتج فقط</option>
                    {l.variants.map((v) => (
                      <option key={v.id} value={v.id}>
                        {v.name}
                      </option>
                    ))}
                  </select>
                )}
              </td>
              <td>
                <input
                  type="number"
                  min={1}
                  step={1}
                  class="count-input"
                  aria-label={`الكمية: ${l.name}`}
                  value={l.qty}
                  onInput={(e) => {
                    const qty = (e.currentTarget as HTMLInputElement).value;
                    onLines((all) => updateLine(all, l.key, { qty }));
                  }}
                />
              </td>
              <td>
                <input
                  type="text"
                  inputMode="decimal"
                  class="num-input cost-input"
                  aria-label={`ثمن الشراء: ${l.name}`}
                  value={l.unitCost}
                  onInput={(e) => {
                    const unitCost = (e.currentTarget as HTMLInputElement).value;
                    onLines((all) => updateLine(all, l.key, { unitCost }));
                  }}
                />
              </td>
              <td class="num">
                <span dir="ltr">{formatMoney(salePrice(l))}</span>
              </td>
              {withCosts && (
                <td>
                  <Margin line={l} />
                </td>
              )}
              <td class="num">
                <span dir="ltr">{formatMoney(lineTotal(l))}</span>
              </td>
              <td class="cell-actions">
                <button
                  type="button"
                  class="icon-btn icon-btn-sm icon-btn-danger"
                  title="حذف"
                  aria-label={`حذف ${l.name}`}
                  onClick={() => onLines((all) => all.filter((x) => x.key !== l.key))}
                >
                  <Icon name="trash" size={16} />
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
