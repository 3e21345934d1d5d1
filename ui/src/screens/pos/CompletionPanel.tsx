import type { PostedSale } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { printReceiptAtCounter } from './printReceipt';
import { formatMoney } from '../../format';

export function CompletionPanel({ sale }: { sale: PostedSale }) {
  return (
    <div class="completion" role="status">
      <span class="completion-check" aria-hidden="true">
        <Icon name="check" size={34} strokeWidth={3} />
      </span>
      <p class="completion-number">تمت الفاتورة #{sale.number}</p>
      <p class="completion-total" dir="ltr">
        {formatMoney(sale.total)}
      </p>
      {sale.change > 0 && (
        <p class="completion-change">
          الباقي للزبون: <span dir="ltr">{formatMoney(sale.change)}</span>
        </p>
      )}
      <button type="button" class="btn btn-secondary btn-lg" onClick={() => void printReceiptAtCounter(sale.id)}>
        <Icon name="printer" />
        طباعة الإيصال
      </button>
    </div>
  );
}
