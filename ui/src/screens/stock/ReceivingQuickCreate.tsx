import { useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import { Modal } from '../../components/Modal';
import { useFocusOnOpen } from '../../components/useFocusOnOpen';
import { readAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { priceProblem, type PriceProblem } from '../products/priceInput';
import type { ReceivedItem } from './receivingModel';

interface ReceivingQuickCreateProps {
  /** The unknown code as it is shown and stored. */
  code: string;
  onCreated: (item: ReceivedItem) => void;
  onClose: () => void;
}

/** An unknown barcode on the receipt: the product is created tracking stock and added at once. */
export function ReceivingQuickCreate({ code, onCreated, onClose }: ReceivingQuickCreateProps) {
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [cost, setCost] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<PriceProblem | null>(null);
  const nameField = useFocusOnOpen<HTMLInputElement>();
  const priceField = useRef<HTMLInputElement>(null);
  const costField = useRef<HTMLInputElement>(null);
  const ready = !busy && name.trim() !== '' && price.trim() !== '';

  const save = async () => {
    if (!ready) return;
    const refused = priceProblem(price, cost);
    setProblem(refused);
    if (refused) {
      toast(refused.message, 'error', ERROR_TOAST_MS);
      (refused.field === 'price' ? priceField : costField).current?.focus();
      return;
    }
    setBusy(true);
    const salePrice = readAmount(price) ?? 0;
    const unitCost = readAmount(cost) ?? 0;
    const id = await runActionAsync(
      () => call('saveProduct', { name: name.trim(), barcode: code, price: salePrice, cost: unitCost, trackStock: true }),
      'تم إنشاء المنتج',
    );
    setBusy(false);
    if (id === undefined) return;
    onCreated({
      productId: id,
      variantId: null,
      name: name.trim(),
      price: salePrice,
      currentCost: unitCost,
      variants: [],
      unitCost: cost.trim(),
    });
    onClose();
  };

  const priceInput = (label: string, value: string, set: (v: string) => void, field: 'price' | 'cost') => (
    <label class="field">
      <span>{label}</span>
      <input
        type="text"
        inputMode="decimal"
        class="num-input"
        ref={field === 'price' ? priceField : costField}
        aria-invalid={problem?.field === field}
        value={value}
        onInput={(e) => set((e.currentTarget as HTMLInputElement).value)}
      />
    </label>
  );

  return (
    <Modal
      title="منتج جديد"
      onClose={onClose}
      footer={
        <button type="button" class="btn btn-primary btn-lg" disabled={!ready} onClick={() => void save()}>
          إنشاء وإضافة
        </button>
      }
    >
      <form
        class="form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <p class="note">
          الباركود <bdi class="code-text">{code}</bdi> غير موجود. أنشئ المنتج وسيُضاف مباشرة لفاتورة الاستلام.
        </p>
        <label class="field">
          <span>الاسم</span>
          <input type="text" ref={nameField} value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <div class="field-row">
          {priceInput('ثمن البيع', price, setPrice, 'price')}
          {priceInput('ثمن الشراء', cost, setCost, 'cost')}
        </div>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
