import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { LabelRequest, ProductListRow } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { formatMoney } from '../../format';
import { barcodeSvg } from '../../output/labels/barcodeSvg';
import {
  clampLabelCount,
  DEFAULT_LAYOUT_ID,
  defaultLabelCount,
  LABEL_COUNT_MAX,
  LABEL_LAYOUTS,
  labelPages,
  layoutById,
  type LabelLayout,
} from '../../output/labels/labelLayouts';
import { labelSheetHtml, type DrawnLabel } from '../../output/labels/labelSheetHtml';
import { printHtml } from '../../output/printHtml';
import { runActionAsync } from '../../state/actions';

const MM_TO_PX = 96 / 25.4;
const PREVIEW_WIDTH_PX = 360;

interface LabelsDialogProps {
  products: ProductListRow[];
  onClose: () => void;
}

/** A product with variants gets a label per variant (each carries its own barcode and stock). */
async function labelRequests(products: ProductListRow[]): Promise<LabelRequest[]> {
  const requests: LabelRequest[] = [];
  for (const p of products) {
    const variants = p.variant_count > 0 ? await call('listVariants', { productId: p.id }) : [];
    if (variants.length === 0) requests.push({ productId: p.id });
    else for (const v of variants) requests.push({ productId: p.id, variantId: v.id });
  }
  return requests;
}

export function LabelsDialog({ products, onClose }: LabelsDialogProps) {
  const [labels, setLabels] = useState<DrawnLabel[] | null>(null);
  const [counts, setCounts] = useState<number[]>([]);
  const [failure, setFailure] = useState('');
  const [layoutId, setLayoutId] = useState(DEFAULT_LAYOUT_ID);
  const layout = layoutById(layoutId);

  useEffect(() => {
    let live = true;
    (async () => {
      // Generating barcodes changes products: a success refreshes the screens like any action.
      const items = await runActionAsync(async () => call('labelItems', { items: await labelRequests(products) }));
      if (!items) {
        if (live) onClose();
        return;
      }
      const svgs = await Promise.all(items.map((item) => barcodeSvg(item.barcode)));
      if (!live) return;
      setLabels(items.map((item, i) => ({ item, svg: svgs[i] ?? null })));
      setCounts(items.map((item) => defaultLabelCount(item.qty)));
    })().catch((e: unknown) => live && setFailure(errorMessage(e)));
    return () => {
      live = false;
    };
  }, [products]);

  const pages = useMemo(
    () => (labels ? labelPages(labels.map((label, i) => ({ item: label, count: counts[i] ?? 0 })), layout) : []),
    [labels, counts, layout],
  );
  const total = counts.reduce((sum, c) => sum + c, 0);

  const setCount = (index: number, text: string) =>
    setCounts(counts.map((c, i) => (i === index ? clampLabelCount(Number(text)) : c)));

  const footer = (
    <>
      <button type="button" class="btn btn-ghost" onClick={onClose}>
        إغلاق
      </button>
      <button
        type="button"
        class="btn btn-primary"
        disabled={pages.length === 0}
        onClick={() => printHtml(labelSheetHtml(pages, layout))}
      >
        طباعة
      </button>
    </>
  );

  return (
    <Modal title="طباعة الملصقات" onClose={onClose} footer={footer} wide>
      {failure && <p class="form-error">{failure}</p>}
      {!labels && !failure && <p class="muted">جارٍ التحضير…</p>}
      {labels && (
        <div class="labels-dialog">
          <div class="labels-side">
            <label class="field">
              <span>نوع الورق</span>
              <select value={layoutId} onChange={(e) => setLayoutId((e.currentTarget as HTMLSelectElement).value)}>
                {LABEL_LAYOUTS.map((l) => (
                  <option key={l.id} value={l.id}>
                    {l.title}
                  </option>
                ))}
              </select>
            </label>
            <table class="data-table labels-table">
              <thead>
                <tr>
                  <th>المنتج</th>
                  <th>الباركود</th>
                  <th>الثمن</th>
                  <th>العدد</th>
                </tr>
              </thead>
              <tbody>
                {labels.map(({ item }, i) => (
                  <tr key={`${item.productId}:${item.variantId ?? ''}`}>
                    <td dir="auto">{item.name}</td>
                    <td>
                      <span class="code">{item.barcode}</span>
                    </td>
                    <td class="num">
                      <span dir="ltr">{formatMoney(item.price)}</span>
                    </td>
                    <td>
                      <input
                        type="number"
                        class="num-input labels-count"
                        aria-label={`عدد ملصقات ${item.name}`}
                        min={0}
                        max={LABEL_COUNT_MAX}
                        step={1}
                        value={counts[i] ?? 0}
                        onInput={(e) => setCount(i, (e.currentTarget as HTMLInputElement).value)}
                      />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
            <p class="muted labels-summary">
              {total} ملصق · {pages.length} صفحة
            </p>
          </div>
          <LabelPreview html={pages.length > 0 ? labelSheetHtml(pages.slice(0, 1), layout) : ''} layout={layout} />
        </div>
      )}
    </Modal>
  );
}

/** The first page as it will print, drawn in a frame of its own so its rules stay inside. */
function LabelPreview({ html, layout }: { html: string; layout: LabelLayout }) {
  const frame = useRef<HTMLIFrameElement>(null);
  useEffect(() => {
    const doc = frame.current?.contentDocument;
    if (!doc) return;
    doc.open();
    doc.write(html);
    doc.close();
  }, [html]);
  const width = layout.pageWidth * MM_TO_PX;
  const height = layout.pageHeight * MM_TO_PX;
  const scale = PREVIEW_WIDTH_PX / width;
  return (
    <div class="labels-preview" style={{ width: `${PREVIEW_WIDTH_PX}px`, height: `${height * scale}px` }}>
      <iframe
        ref={frame}
        title="معاينة الصفحة الأولى"
        class="labels-preview-frame"
        style={{ width: `${width}px`, height: `${height}px`, transform: `scale(${scale})` }}
      />
    </div>
  );
}
