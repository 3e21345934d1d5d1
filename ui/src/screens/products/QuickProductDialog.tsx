import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import { Modal } from '../../components/Modal';
import { useFocusOnOpen } from '../../components/useFocusOnOpen';
import { readAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { priceProblem, type PriceProblem } from './priceInput';

/** The product the core has just created. */
export interface QuickProduct {
  id: string;
  name: string;
  price: number;
  cost: number;
  /** The cost as typed. */
  costText: string;
}

interface QuickProductDialogProps {
  /** The unknown code as it is shown and stored. */
  code: string;
  title: string;
  note: ComponentChildren;
  nameLabel: string;
  button: string;
  /** Whether the cost is asked for; when not, the product is created at cost 0. */
  withCost: boolean;
  trackStock: boolean;
  onCreated: (product: QuickProduct) => void | Promise<void>;
  onClose: () => void;
}

/** An unknown barcode: a name and prices, and the product is created under that code. */
export function QuickProductDialog(props: QuickProductDialogProps) {
  const { code, withCost } = props;
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [cost, setCost] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<PriceProblem | null>(null);
  // A scan leaves the focus in a search field: the name typed next belongs here.
  const nameField = useFocusOnOpen<HTMLInputElement>();
  const priceField = useRef<HTMLInputElement>(null);
  const costField = useRef<HTMLInputElement>(null);
  const ready = !busy && name.trim() !== '' && price.trim() !== '';

  const save = async () => {
    if (!ready) return;
    const refused = priceProblem(price, withCost ? cost : null);
    setProblem(refused);
    if (refused) {
      toast(refused.message, 'error', ERROR_TOAST_MS);
      (refused.field === 'price' ? priceField : costField).current?.focus();
      return;
    }
    setBusy(true);
    const product = { name: name.trim(), price: readAmount(price) ?? 0, cost: readAmount(cost) ?? 0 };
    const id = await runActionAsync(
      () => call('saveProduct', { ...product, barcode: code, trackStock: props.trackStock }),
      'تم إنشاء المنتج',
    );
    setBusy(false);
    if (id === undefined) return;
    await props.onCreated({ id, ...product, costText: cost.trim() });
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
      title={props.title}
      onClose={props.onClose}
      footer={
        <button type="button" class="btn btn-primary btn-lg" disabled={!ready} onClick={() => void save()}>
          {props.button}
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
        <p class="note">{props.note}</p>
        <label class="field">
          <span>{props.nameLabel}</span>
          <input type="text" ref={nameField} value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <div class="field-row">
          {priceInput('ثمن البيع', price, setPrice, 'price')}
          {withCost && priceInput('ثمن الشراء', cost, setCost, 'cost')}
        </div>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
