import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductRow, VariantKind } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { formatMoney, parseAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { parseWholeNumber } from './productForm';

export const VARIANT_KIND_LABELS: Readonly<Record<VariantKind, string>> = { color: 'لون', size: 'مقاس' };

function supplementText(delta: number): string {
  return delta > 0 ? `+${formatMoney(delta)}` : formatMoney(delta);
}

/** The colours and sizes of a saved product, each with its own stock. */
export function VariantsSection({ product }: { product: ProductRow }) {
  const [variants] = useLoad(() => call('listVariants', { productId: product.id }), [product.id], []);
  const [kind, setKind] = useState<VariantKind>('color');
  const [name, setName] = useState('');
  const [delta, setDelta] = useState('');
  const [qty, setQty] = useState('');
  const [barcode, setBarcode] = useState('');
  const local = product.origin === 'local';

  const add = async () => {
    const id = await runActionAsync(() =>
      call('saveVariant', {
        productId: product.id,
        kind,
        name,
        priceDelta: parseAmount(delta),
        barcode,
        openingQty: parseWholeNumber(qty) ?? 0,
      }),
    );
    if (id === undefined) return;
    setName('');
    setDelta('');
    setQty('');
    setBarcode('');
  };

  return (
    <section class="variants">
      <h3 class="section-title">الألوان والمقاسات (كل خيار له مخزونه)</h3>
      {variants.length > 0 && (
        <ul class="plain-list">
          {variants.map((v) => (
            <li key={v.id} class="plain-row">
              <span class={`badge badge-sm ${v.kind === 'color' ? 'badge-brand' : 'badge-grey'}`}>
                {VARIANT_KIND_LABELS[v.kind] ?? v.kind}
              </span>
              <span class="plain-row-main" dir="auto">
                {v.name}
              </span>
              {v.price_delta !== 0 && <span class="num muted" dir="ltr">{supplementText(v.price_delta)}</span>}
              {v.barcode && <span class="code muted">{v.barcode}</span>}
              <span class="badge badge-grey num" dir="ltr">{v.qty === null ? '∞' : v.qty}</span>
              {v.remote_id === null && (
                <button
                  type="button"
                  class="icon-btn icon-btn-sm icon-btn-danger"
                  aria-label="حذف"
                  title="حذف"
                  onClick={() => void runActionAsync(() => call('archiveVariant', { variantId: v.id }))}
                >
                  <Icon name="trash" size={16} />
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {local && (
        <div class="add-row variant-add">
          <select
            aria-label="النوع"
            value={kind}
            onChange={(e) => setKind((e.currentTarget as HTMLSelectElement).value as VariantKind)}
          >
            <option value="color">لون</option>
            <option value="size">مقاس</option>
          </select>
          <input
            type="text"
            class="grow"
            placeholder="الاسم (أحمر، XL…)"
            value={name}
            onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)}
          />
          <input
            type="text"
            inputMode="decimal"
            class="short"
            placeholder="+ ثمن"
            value={delta}
            onInput={(e) => setDelta((e.currentTarget as HTMLInputElement).value)}
          />
          <input
            type="text"
            inputMode="numeric"
            class="short"
            placeholder="كمية"
            value={qty}
            onInput={(e) => setQty((e.currentTarget as HTMLInputElement).value)}
          />
          <input
            type="text"
            class="code-input"
            placeholder="باركود"
            value={barcode}
            onInput={(e) => setBarcode((e.currentTarget as HTMLInputElement).value)}
          />
          <button
            type="button"
            class="btn btn-secondary"
            aria-label="إضافة"
            title="إضافة"
            disabled={name.trim() === ''}
            onClick={() => void add()}
          >
            <Icon name="plus" />
          </button>
        </div>
      )}
    </section>
  );
}
