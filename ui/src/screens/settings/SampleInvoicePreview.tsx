import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import { HtmlPreview } from '../../components/HtmlPreview';
import type { WorkingCopy } from './workingCopy';

const REDRAW_DELAY_MS = 300;

/** The fixed sample invoice drawn by the core with the settings as they are being edited. */
export function SampleInvoicePreview({ copy }: { copy: WorkingCopy }) {
  const [html, setHtml] = useState('');
  const signature = JSON.stringify(copy);

  useEffect(() => {
    let current = true;
    const timer = window.setTimeout(() => {
      call('renderSampleInvoice', { settings: copy })
        .then((text) => {
          if (current) setHtml(text);
        })
        .catch(() => {});
    }, REDRAW_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [signature]);

  return <HtmlPreview html={html} title="معاينة الفاتورة" class="sample-invoice" />;
}
