import { useState } from 'preact/hooks';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { amountInputText, parseAmount } from '../../format';
import { actorCan } from '../../state/app';
import { readQtyText } from './cartModel';
import { dialogs } from './posDialogs';
import { editLine, pos, removeLine } from './posState';

export function LineEditor({ lineKey }: { lineKey: string }) {
  const line = pos.lines.value.find((l) => l.key === lineKey);
  const [qty, setQty] = useState(() => String(line?.qty ?? 0));
  const [discount, setDiscount] = useState(() => (line && line.lineDiscount > 0 ? amountInputText(line.lineDiscount) : ''));
  const close = () => (dialogs.lineEditor.value = null);
  if (!line) return null;

  const step = (delta: number) => {
    const current = readQtyText(qty) ?? line.qty;
    setQty(String(Math.max(0, Math.round(current) + delta)));
  };
  const save = () => {
    const typed = readQtyText(qty);
    editLine(line.key, typed ?? line.qty, Math.max(0, parseAmount(discount)));
    close();
  };

  return (
    <Modal
      title={<bdi>{line.name}</bdi>}
      label={line.name}
      onClose={close}
      footer={
        <>
          <button type="button" class="btn btn-primary btn-lg" onClick={save}>
            حفظ
          </button>
          <button
            type="button"
            class="btn btn-ghost btn-lg push"
            onClick={() => {
              removeLine(line.key);
              close();
            }}
          >
            <Icon name="trash" />
            حذف السطر
          </button>
        </>
      }
    >
      <form
        class="form"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <div class="field">
          <span>الكمية</span>
          <div class="big-stepper">
            <button type="button" class="big-stepper-btn" aria-label="ناقص" onClick={() => step(-1)}>
              <Icon name="minus" size={26} />
            </button>
            <input
              type="text"
              inputMode="numeric"
              class="big-stepper-qty"
              aria-label="الكمية"
              data-osk="num"
              value={qty}
              onInput={(e) => setQty((e.currentTarget as HTMLInputElement).value)}
            />
            <button type="button" class="big-stepper-btn" aria-label="زائد" onClick={() => step(1)}>
              <Icon name="plus" size={26} />
            </button>
          </div>
        </div>
        {actorCan('discount') && (
          <label class="field">
            <span>خصم على السطر (DH)</span>
            <input
              type="text"
              inputMode="decimal"
              class="num-input"
              placeholder="0"
              data-osk="decimal"
              value={discount}
              onInput={(e) => setDiscount((e.currentTarget as HTMLInputElement).value)}
            />
          </label>
        )}
        <p class="note">الكمية 0 تحذف السطر. خصم الكاشير مقيد بالحد المحدد في الإعدادات.</p>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
