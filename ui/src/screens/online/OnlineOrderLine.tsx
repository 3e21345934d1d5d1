import type { OnlineOrderRow } from '../../bridge';
import { formatDateTime, formatMoney } from '../../format';
import { isSelectable, orderLabel, orderStatus } from './onlineModel';

interface OnlineOrderLineProps {
  row: OnlineOrderRow;
  selected: boolean;
  onToggle: (id: string) => void;
}

/** One website order; a click anywhere on an order with money to move selects it. */
export function OnlineOrderLine({ row, selected, onToggle }: OnlineOrderLineProps) {
  const selectable = isSelectable(row);
  const status = orderStatus(row);
  const toggle = () => {
    if (selectable) onToggle(row.id);
  };
  return (
    <tr class={[selectable && 'is-clickable', selected && 'is-selected'].filter(Boolean).join(' ')} onClick={toggle}>
      <td class="check-cell">
        <input
          type="checkbox"
          aria-label={`تحديد ${orderLabel(row)}`}
          checked={selected}
          disabled={!selectable}
          onClick={(e) => e.stopPropagation()}
          onChange={toggle}
        />
      </td>
      <td class="num">
        <strong dir="ltr">{orderLabel(row)}</strong>
      </td>
      <td class="num">{row.sale_number !== null ? `#${row.sale_number}` : '—'}</td>
      <td class="num">
        <span dir="ltr">{formatDateTime(row.delivered_at)}</span>
      </td>
      <td>
        <bdi>{row.customer_name || '—'}</bdi>
        {row.customer_phone && (
          <span class="sub-note" dir="ltr">
            {row.customer_phone}
          </span>
        )}
      </td>
      <td>
        <bdi>{row.city || '—'}</bdi>
      </td>
      <td class="num">{row.items}</td>
      <td class="num">
        <span dir="ltr">{formatMoney(row.delivery_fee)}</span>
      </td>
      <td class="num">
        <span dir="ltr">{formatMoney(row.total)}</span>
      </td>
      <td class="num">
        <strong class={row.balance < 0 ? 'tone-red' : undefined} dir="ltr">
          {formatMoney(row.balance)}
        </strong>
      </td>
      <td>
        <span class={`badge badge-sm badge-${status.tone}`}>{status.label}</span>
      </td>
    </tr>
  );
}
