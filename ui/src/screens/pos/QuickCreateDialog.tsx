import { useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import { Modal } from '../../components/Modal';
import { useFocusOnOpen } from '../../components/useFocusOnOpen';
import { readAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { actorCan } from '../../state/app';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { priceProblem, type PriceProblem } from '../products/priceInput';
import { enterCode } from './codeEntry';
import { dialogs } from './posDialogs';
import { focusSearch } from './searchField';

export function QuickCreateDialog({ code }: { code: string }) {
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [cost, setCost] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<PriceProblem | null>(null);
  // The scan left the focus in the counter's search field: the name typed next belongs here.
  const nameField = useFocusOnOpen<HTMLInputElement>();
  const priceField = useRef<HTMLInputElement>(null);
  const costField = useRef<HTMLInputElement>(null);
  const withCost = actorCan('view_costs');

  const close = () => {
    dialogs.quickCreate.value = null;
    setTimeout(focusSearch, 0);
  };

  const save = async () => {
    if (busy || !name.trim() || !price.trim()) return;
    const refused = priceProblem(price, withCost ? cost : null);
    setProblem(refused);
    if (refused) {
      toast(refused.message, 'error', ERROR_TOAST_MS);
      (refused.field === 'price' ? priceField : costField).current?.focus();
      return;
    }
    setBusy(true);
    const id = await runActionAsync(
      () =>
        call('saveProduct', {
          name: name.trim(),
          barcode: code,
          price: readAmount(price) ?? 0,
          cost: readAmount(cost) ?? 0,
          trackStock: false,
        }),
      'تم إنشاء المنتج',
    );
    setBusy(false);
    if (id === undefined) return;
    close();
    await enterCode(code);
  };

  return (
    <Modal
      title="باركود جديد: إضافة منتج وبيعه"
      onClose={close}
      footer={
        <button type="button" class="btn btn-primary btn-lg" disabled={busy || !name.trim() || !price.trim()} onClick={() => void save()}>
          حفظ وإضافة للسلة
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
          الرمز <bdi class="code-text">{code}</bdi> غير موجود. أدخل الاسم والثمن، فيُحفظ المنتج ويُضاف للسلة.
        </p>
        <label class="field">
          <span>اسم المنتج</span>
          <input type="text" ref={nameField} value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <div class="field-row">
          <label class="field">
            <span>ثمن البيع</span>
            <input
              type="text"
              inputMode="decimal"
              class="num-input"
              ref={priceField}
              aria-invalid={problem?.field === 'price'}
              value={price}
              onInput={(e) => setPrice((e.currentTarget as HTMLInputElement).value)}
            />
          </label>
          {withCost && (
            <label class="field">
              <span>ثمن الشراء</span>
              <input
                type="text"
                inputMode="decimal"
                class="num-input"
                ref={costField}
                aria-invalid={problem?.field === 'cost'}
                value={cost}
                onInput={(e) => setCost((e.currentTarget as HTMLInputElement).value)}
              />
            </label>
          )}
        </div>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
