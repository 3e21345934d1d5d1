import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { runActionAsync } from '../../state/actions';
import { parseWholeNumber } from '../products/productForm';

type Reason = 'adjustment' | 'damage';

export function AdjustmentDialog({ product, onClose }: { product: ProductListRow; onClose: () => void }) {
  const [variants] = useLoad(
    () => (product.variant_count > 0 ? call('listVariants', { productId: product.id }) : Promise.resolve([])),
    [product.id],
    [],
  );
  const tracked = variants.filter((v) => v.track_stock === 1);
  const [variantId, setVariantId] = useState('');
  const [qty, setQty] = useState('');
  const [reason, setReason] = useState<Reason>('adjustment');
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const done = await runActionAsync(
        () =>
          call('adjustStock', {
            productId: product.id,
            variantId: variantId || null,
            delta: parseWholeNumber(qty) ?? 0,
            reason,
            note: note.trim() || null,
          }),
        'تم تعديل المخزون',
      );
      if (done !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void save()}>
      <Icon name="check" />
      حفظ
    </button>
  );

  return (
    <Modal
      title={
        <>
          تعديل مخزون: <bdi>{product.name}</bdi>
        </>
      }
      label={`تعديل مخزون: ${product.name}`}
      onClose={onClose}
      footer={footer}
    >
      <div class="form">
        {tracked.length > 0 && (
          <label class="field">
            <span>العنصر</span>
            <select value={variantId} onChange={(e) => setVariantId((e.currentTarget as HTMLSelectElement).value)}>
              <option value="">المنتج ({product.qty ?? 0})</option>
              {tracked.map((v) => (
                <option key={v.id} value={v.id}>
                  {v.name} ({v.qty ?? 0})
                </option>
              ))}
            </select>
          </label>
        )}
        <label class="field">
          <span>الكمية (+ إضافة / - نقص)</span>
          <input
            type="text"
            inputMode="numeric"
            class="num-input"
            placeholder="-2"
            value={qty}
            onInput={(e) => setQty((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') void save();
            }}
          />
        </label>
        <label class="field">
          <span>السبب</span>
          <select value={reason} onChange={(e) => setReason((e.currentTarget as HTMLSelectElement).value as Reason)}>
            <option value="adjustment">تصحيح</option>
            <option value="damage">تالف / ضائع</option>
          </select>
        </label>
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" value={note} onInput={(e) => setNote((e.currentTarget as HTMLInputElement).value)} />
        </label>
      </div>
    </Modal>
  );
}
