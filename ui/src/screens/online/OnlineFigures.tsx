import type { OnlineBalances } from '../../bridge';
import { formatMoney } from '../../format';
import { ordersCount, receivableNote, selectionNote } from './onlineModel';

function Figure({ label, amount, note, tone }: { label: string; amount: number; note: string; tone?: 'strong' }) {
  return (
    <div class={tone ? `stat stat-${tone}` : 'stat'}>
      <span class="stat-label">{label}</span>
      <span class="stat-value" dir="ltr">
        {formatMoney(amount)}
      </span>
      <span class="stat-note">{note}</span>
    </div>
  );
}

interface OnlineFiguresProps {
  balances: OnlineBalances | null;
  /** The core's sum of the selected balances (negative: to pay back). */
  selectedDue: number;
  selectedCount: number;
}

/** Money with the delivery company, money to pay back, and the selection. */
export function OnlineFigures({ balances, selectedDue, selectedCount }: OnlineFiguresProps) {
  return (
    <div class="stat-grid online-figures">
      <Figure
        label="عند شركة التوصيل (غير محصل)"
        amount={balances?.receivable ?? 0}
        note={receivableNote(balances ?? { receivableCount: 0, oldestDue: null })}
      />
      <Figure
        label="مبالغ للإرجاع (طلبات رجعت بعد التحصيل)"
        amount={balances?.payback ?? 0}
        note={ordersCount(balances?.paybackCount ?? 0)}
      />
      <Figure
        label="المحدد الآن"
        amount={Math.abs(selectedDue)}
        note={selectionNote(selectedCount, selectedDue)}
        tone="strong"
      />
    </div>
  );
}
