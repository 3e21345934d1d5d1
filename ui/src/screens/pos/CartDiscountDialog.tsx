import { useState } from 'preact/hooks';
import { Modal } from '../../components/Modal';
import { TabBar } from '../../components/TabBar';
import { useFocusOnOpen } from '../../components/useFocusOnOpen';
import { parseAmount, parseRate } from '../../format';
import { appState } from '../../state/app';
import { dialogs } from './posDialogs';
import { pos } from './posState';

const DISCOUNT_MODES = [
  { id: 'percent', label: 'نسبة %' },
  { id: 'amount', label: 'مبلغ' },
] as const;

type Mode = 'percent' | 'amount';

const QUICK_PERCENTS = [5, 10, 15, 20, 25, 50];

// The tab chosen last, while the counter is shown.
let lastMode: Mode = 'percent';

export function resetDiscountMode(): void {
  lastMode = 'percent';
}

export function CartDiscountDialog() {
  const [mode, setModeState] = useState<Mode>(lastMode);
  const [value, setValue] = useState('');
  const valueField = useFocusOnOpen<HTMLInputElement>();
  const close = () => (dialogs.discount.value = false);
  const setMode = (m: Mode) => {
    lastMode = m;
    setModeState(m);
  };

  const apply = () => {
    const parsed = mode === 'percent' ? (parseRate(value) ?? 0) : parseAmount(value);
    pos.cartDiscount.value = parsed > 0 ? { type: mode, value: parsed } : null;
    close();
  };

  return (
    <Modal
      title="خصم على السلة"
      onClose={close}
      footer={
        <>
          <button type="button" class="btn btn-primary btn-lg" onClick={apply}>
            تطبيق
          </button>
          {pos.cartDiscount.value && (
            <button
              type="button"
              class="btn btn-ghost btn-lg push"
              onClick={() => {
                pos.cartDiscount.value = null;
                close();
              }}
            >
              إلغاء الخصم
            </button>
          )}
        </>
      }
    >
      <form
        class="form"
        onSubmit={(e) => {
          e.preventDefault();
          apply();
        }}
      >
        <TabBar tabs={DISCOUNT_MODES} current={mode} onChoose={setMode} />
        {mode === 'percent' && (
          <div class="quick-row">
            {QUICK_PERCENTS.map((p) => (
              <button key={p} type="button" class="quick-btn" onClick={() => setValue(String(p))}>
                {p}%
              </button>
            ))}
          </div>
        )}
        <label class="field">
          <span>قيمة الخصم</span>
          <input
            type="text"
            inputMode="decimal"
            class="num-input big-input"
            ref={valueField}
            placeholder={mode === 'percent' ? '10' : '5,00'}
            data-osk="decimal"
            value={value}
            onInput={(e) => setValue((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        {appState.actor.value?.role === 'cashier' && <p class="note">الكاشير مقيد بالحد الأقصى للخصم المحدد في الإعدادات.</p>}
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
