import { call } from '../../bridge';
import { HtmlPreview } from '../../components/HtmlPreview';
import { useDrawnPage } from '../../components/useDrawnPage';
import type { WorkingCopy } from './workingCopy';

const REDRAW_DELAY_MS = 300;

/** The fixed sample invoice drawn by the core with the settings as they are being edited. */
export function SampleInvoicePreview({ copy }: { copy: WorkingCopy }) {
  const html = useDrawnPage(() => call('renderSampleInvoice', { settings: copy }), JSON.stringify(copy), REDRAW_DELAY_MS);
  return <HtmlPreview html={html} title="معاينة الفاتورة" class="sample-invoice" />;
}
