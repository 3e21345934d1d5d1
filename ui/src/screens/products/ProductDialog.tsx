import { useEffect, useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CategoryRow, ProductRow } from '../../bridge/commands';
import { confirmAction } from '../../components/ConfirmDialog';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { runActionAsync } from '../../state/actions';
import { actorCan } from '../../state/app';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { priceProblem, type PriceProblem } from './priceInput';
import { newProductForm, productFormOf, productInputOf, type ProductForm } from './productForm';
import { VariantsSection } from './VariantsSection';

const PLATFORM_NOTE =
  'هذا المنتج مرتبط بمتجرك على المنصة: الاسم والثمن يُعدّلان من المنصة ويصلان تلقائياً. يمكنك هنا تعديل الفئة والباركود المحلي وحد التنبيه.';

interface ProductDialogProps {
  /** null for a new product. */
  productId: string | null;
  /** Where a new product starts: the category currently filtered. */
  defaultCategoryId: string;
  categories: CategoryRow[];
  /** A new product was saved: the dialog is reopened on it. */
  onCreated: (id: string) => void;
  onClose: () => void;
}

type TextKey = { [K in keyof ProductForm]: ProductForm[K] extends string ? K : never }[keyof ProductForm];
type FlagKey = { [K in keyof ProductForm]: ProductForm[K] extends boolean ? K : never }[keyof ProductForm];

export function ProductDialog({ productId, defaultCategoryId, categories, onCreated, onClose }: ProductDialogProps) {
  const [product, setProduct] = useState<ProductRow | null>(null);
  const [form, setForm] = useState<ProductForm>(() => newProductForm(defaultCategoryId));
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<PriceProblem | null>(null);
  const priceField = useRef<HTMLInputElement>(null);
  const costField = useRef<HTMLInputElement>(null);
  const withCost = actorCan('view_costs');

  useEffect(() => {
    if (!productId) return;
    let current = true;
    call('getProduct', { productId })
      .then((row) => {
        if (!current || !row) return;
        setProduct(row);
        setForm(productFormOf(row));
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [productId]);

  const isNew = productId === null;
  const linked = product?.origin === 'platform';
  const set = <K extends keyof ProductForm>(key: K, value: ProductForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const text = (key: TextKey) => ({
    value: form[key],
    onInput: (e: Event) => set(key, (e.currentTarget as HTMLInputElement).value),
  });
  const flag = (key: FlagKey) => ({
    checked: form[key],
    onChange: (e: Event) => set(key, (e.currentTarget as HTMLInputElement).checked),
  });

  const save = async () => {
    if (busy) return;
    const refused = priceProblem(form.price, withCost ? form.cost : null);
    setProblem(refused);
    if (refused) {
      toast(refused.message, 'error', ERROR_TOAST_MS);
      (refused.field === 'price' ? priceField : costField).current?.focus();
      return;
    }
    setBusy(true);
    try {
      const input = productInputOf(form, { id: productId ?? undefined, withCost });
      const id = await runActionAsync(() => call('saveProduct', input), 'تم حفظ المنتج');
      if (id === undefined) return;
      if (isNew) onCreated(id);
      else onClose();
    } finally {
      setBusy(false);
    }
  };

  const archive = async () => {
    if (!productId || !(await confirmAction('أرشفة هذا المنتج؟ يبقى في التقارير القديمة.'))) return;
    const done = await runActionAsync(() => call('archiveProduct', { productId }));
    if (done !== undefined) onClose();
  };

  const generate = () =>
    void runActionAsync(async () => set('barcode', await call('generateBarcode', {})));

  const footer = (
    <>
      <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void save()}>
        <Icon name="check" />
        حفظ
      </button>
      {product && product.origin === 'local' && (
        <button type="button" class="btn btn-ghost push" onClick={() => void archive()}>
          <Icon name="trash" />
          أرشفة
        </button>
      )}
    </>
  );

  return (
    <Modal title={isNew ? 'منتج جديد' : 'تعديل المنتج'} onClose={onClose} footer={footer} wide>
      {linked && <p class="note dialog-note">{PLATFORM_NOTE}</p>}
      <div class="grid-2">
        <label class="field span-2">
          <span>الاسم</span>
          <input type="text" disabled={linked} {...text('name')} />
        </label>
        <label class="field">
          <span>الفئة</span>
          <select
            value={form.categoryId}
            onChange={(e) => set('categoryId', (e.currentTarget as HTMLSelectElement).value)}
          >
            <option value="">بدون فئة</option>
            {categories.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>الباركود</span>
          <span class="with-button">
            <input
              type="text"
              class="code-input"
              placeholder="امسح أو اكتب"
              {...text('barcode')}
              onKeyDown={(e) => {
                // A scanner's Enter must not do anything else here.
                if (e.key === 'Enter') e.preventDefault();
              }}
            />
            <button type="button" class="btn btn-secondary" onClick={generate}>
              توليد
            </button>
          </span>
        </label>
        <label class="field">
          <span>المرجع (SKU)</span>
          <input type="text" class="code-input" disabled={linked} {...text('sku')} />
        </label>
        <label class="field">
          <span>ثمن البيع (DH)</span>
          <input
            type="text"
            inputMode="decimal"
            class="num-input"
            disabled={linked}
            ref={priceField}
            aria-invalid={problem?.field === 'price'}
            {...text('price')}
          />
        </label>
        {withCost && (
          <label class="field">
            <span>التكلفة (متوسط مرجّح)</span>
            <input
              type="text"
              inputMode="decimal"
              class="num-input"
              ref={costField}
              aria-invalid={problem?.field === 'cost'}
              {...text('cost')}
            />
          </label>
        )}
        <label class="field">
          <span>الضريبة %</span>
          <input type="text" inputMode="decimal" class="num-input" {...text('tax')} />
        </label>
        <label class="field">
          <span>تنبيه عند الكمية</span>
          <input type="text" inputMode="numeric" class="num-input" {...text('lowStock')} />
        </label>
        {isNew && (
          <label class="field">
            <span>الكمية الافتتاحية</span>
            <input type="text" inputMode="numeric" class="num-input" disabled={!form.trackStock} {...text('openingQty')} />
          </label>
        )}
      </div>
      <div class="checks">
        <label class="check">
          <input type="checkbox" disabled={linked} {...flag('trackStock')} />
          تتبع المخزون
        </label>
        <label class="check">
          <input type="checkbox" {...flag('favorite')} />
          في المفضلة (أعلى شاشة البيع)
        </label>
        <label class="check">
          <input type="checkbox" {...flag('sellable')} />
          يظهر في شاشة البيع
        </label>
      </div>
      {product && <VariantsSection product={product} />}
    </Modal>
  );
}
