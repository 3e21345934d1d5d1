import { call } from '../../bridge';
import { Icon } from '../../components/Icon';
import { useDrawnPage } from '../../components/useDrawnPage';
import type { WorkingCopy } from './workingCopy';

// What the receipt's frame reads; only these are sent, so the logo does not travel on each key.
const RECEIPT_KEYS = ['store_name', 'store_address', 'store_phone', 'store_ice', 'receipt_footer', 'receipt_width'];
const REDRAW_DELAY_MS = 250;

/** A sample receipt drawn by the core with the settings as they are being edited. */
export function ReceiptPreview({ copy }: { copy: WorkingCopy }) {
  const values: Record<string, string> = {};
  for (const key of RECEIPT_KEYS) values[key] = copy[key] ?? '';
  const html = useDrawnPage(() => call('receiptPreview', { values }), JSON.stringify(values), REDRAW_DELAY_MS);

  const wide = copy.receipt_width === '80';
  return (
    <section class="card receipt-preview-card" aria-label="معاينة الإيصال">
      <h2 class="card-title">
        <Icon name="printer" />
        معاينة الإيصال
      </h2>
      <div class="receipt-preview">
        <iframe
          title="معاينة الإيصال"
          sandbox=""
          srcDoc={html}
          class={wide ? 'receipt-frame is-wide' : 'receipt-frame'}
        />
      </div>
    </section>
  );
}
