import { formatMoney } from '../../format';
import type { LiveTotals } from './useDocumentTotals';

function Figure({ label, value, total }: { label: string; value: number | undefined; total?: boolean }) {
  return (
    <div class={total ? 'is-total' : undefined}>
      <dt>{label}</dt>
      <dd dir="ltr">{value === undefined ? '—' : formatMoney(value)}</dd>
    </div>
  );
}

/** The document's totals as the core last computed them. */
export function EditorTotals({ live }: { live: LiveTotals }) {
  const totals = live.totals;
  return (
    <div class="document-totals">
      {live.error && <p class="tone-red document-totals-error">{live.error}</p>}
      <dl class="document-figures">
        <Figure label="دون ضريبة:" value={totals?.subtotal} />
        <Figure label="الضريبة:" value={totals?.tax} />
        <Figure label="المجموع:" value={totals?.total} total />
      </dl>
    </div>
  );
}
