import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { autoOpenDrawer } from '../../bridge';
import type { PostedSale, PricedCart, SaleMethod, SaleRequest } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import type { IconName } from '../../components/icons';
import { formatMoney, parseAmount, paymentMethodLabel } from '../../format';
import { approvalState } from '../../state/approval';
import { SOUNDS } from '../../state/sounds';
import { toast } from '../../state/toasts';
import { cartLines, pieceCount } from './cartModel';
import { Keypad } from './Keypad';
import { printReceiptAtCounter } from './printReceipt';
import {
  applySuggestion,
  BANK_NOTES,
  chooseMethod,
  exactCash,
  isValidPhone,
  keypadKeyOf,
  NAME_MAX,
  noteSuggestions,
  openPaymentState,
  PAYMENT_METHODS,
  paymentFigures,
  PHONE_MAX,
  pressKeypad,
  pressNote,
  saleRequest,
  type KeypadKey,
  type PaymentState,
} from './paymentModel';
import { dialogs } from './posDialogs';
import { postCounterSale } from './postCounterSale';
import { clearCart, pos } from './posState';
import { focusSearch } from './searchField';

export const FOCUS_SEARCH_AFTER_MS = 50;
export const DRAWER_ERROR_MS = 5000;

const METHOD_ICONS: Record<SaleMethod, IconName> = { cash: 'cash', card: 'card', transfer: 'bank', credit: 'credit' };

function afterSale(result: PostedSale, request: SaleRequest, print: boolean): void {
  dialogs.payment.value = null;
  pos.completion.value = result;
  pos.lastSale.value = result;
  SOUNDS.sale();
  clearCart();
  if (request.payments.some((p) => p.method === 'cash')) {
    void autoOpenDrawer((message) => toast(message, 'error', DRAWER_ERROR_MS));
  }
  if (print) void printReceiptAtCounter(result.id);
  setTimeout(focusSearch, FOCUS_SEARCH_AFTER_MS);
}

function isTyping(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT');
}

export function PaymentPanel({ priced }: { priced: PricedCart }) {
  const total = priced.total;
  const [state, setState] = useState<PaymentState>(() => openPaymentState(total));
  const [phone, setPhone] = useState('');
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const customer = pos.customer.value;
  const figures = paymentFigures(state.amounts, total);
  const pieces = pieceCount(pos.lines.value);
  const creditAmount = parseAmount(state.amounts.credit);
  const ready = figures.remaining === 0 && !busy;

  const close = () => {
    if (approvalState.open.value) return;
    dialogs.payment.value = null;
    setTimeout(focusSearch, 0);
  };

  const confirm = async (print: boolean) => {
    if (!ready) return;
    setBusy(true);
    try {
      const request = saleRequest(
        {
          lines: cartLines(pos.lines.value),
          cartDiscount: pos.cartDiscount.value,
          customerId: customer?.id ?? null,
          phone,
          name,
        },
        state.amounts,
      );
      const result = await postCounterSale(request, priced);
      if (result) afterSale(result, request, print);
    } finally {
      setBusy(false);
    }
  };

  // The keypad and Enter from the physical keyboard, while no field has the focus.
  const latest = useRef({ state, confirm });
  latest.current = { state, confirm };
  useLayoutEffect(() => panel.current?.focus(), []);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (approvalState.open.value || dialogs.customer.value || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.key === 'Enter') {
        if ((event.target as HTMLElement | null)?.tagName === 'BUTTON') return;
        event.preventDefault();
        void latest.current.confirm(true);
        return;
      }
      if (isTyping(event.target)) return;
      const key = keypadKeyOf(event.key);
      if (!key) return;
      event.preventDefault();
      setState((s) => pressKeypad(s, key));
    };
    const onEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keydown', onEscape);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keydown', onEscape);
    };
  }, []);

  const press = (key: KeypadKey) => setState((s) => pressKeypad(s, key));
  const phoneInvalid = phone.trim() !== '' && !isValidPhone(phone);

  return (
    <div
      class="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div class="modal pay-panel" role="dialog" aria-modal="true" aria-label="الدفع" tabIndex={-1} ref={panel}>
        <header class="dialog-head">
          <h2 class="dialog-title">الدفع</h2>
          <button type="button" class="icon-btn" aria-label="إغلاق" onClick={close}>
            <Icon name="x" />
          </button>
        </header>

        <div class="pay-body">
          <div class="pay-keys">
            <button type="button" class="pay-exact" onClick={() => setState((s) => exactCash(s, total))}>
              المبلغ بالضبط
            </button>
            <div class="pay-suggestions">
              {noteSuggestions(total).map((value) => (
                <button key={value} type="button" class="pay-suggestion" onClick={() => setState((s) => applySuggestion(s, value))}>
                  <span dir="ltr">{formatMoney(value)}</span>
                </button>
              ))}
            </div>
            <div class="pay-notes">
              {BANK_NOTES.map((note) => (
                <button key={note} type="button" class={`pay-note pay-note-${note / 100}`} onClick={() => setState((s) => pressNote(s, note))}>
                  <strong>{note / 100}</strong> DH +
                </button>
              ))}
            </div>
            <Keypad onPress={press} />
          </div>

          <div class="pay-details">
            <div class="pay-due">
              <span class="pay-due-label">
                المطلوب
                <small>{pieces} قطعة</small>
              </span>
              <strong class="pay-due-total" dir="ltr">
                {formatMoney(total)}
              </strong>
            </div>
            <div class="pay-methods" role="group" aria-label="طريقة الدفع">
              {PAYMENT_METHODS.map((method) => {
                const classes = ['pay-method'];
                if (state.selected === method) classes.push('is-selected');
                if (parseAmount(state.amounts[method]) > 0) classes.push('has-amount');
                return (
                  <button
                    key={method}
                    type="button"
                    class={classes.join(' ')}
                    aria-pressed={state.selected === method}
                    onClick={() => setState(chooseMethod(method, total))}
                  >
                    <Icon name={METHOD_ICONS[method]} size={22} />
                    {paymentMethodLabel(method)}
                  </button>
                );
              })}
            </div>
            <div class="pay-fields">
              {PAYMENT_METHODS.map((method) => (
                <label key={method} class={state.selected === method ? 'pay-field is-selected' : 'pay-field'}>
                  <span>{paymentMethodLabel(method)}</span>
                  <input
                    type="text"
                    inputMode="decimal"
                    dir="ltr"
                    placeholder="0"
                    data-osk="inline"
                    value={state.amounts[method]}
                    onFocus={() => setState((s) => ({ ...s, selected: method, fresh: false }))}
                    onInput={(e) => {
                      const text = (e.currentTarget as HTMLInputElement).value;
                      setState((s) => ({ ...s, amounts: { ...s.amounts, [method]: text } }));
                    }}
                  />
                </label>
              ))}
            </div>

            {!customer && (
              <div class="pay-customer">
                <label class="field">
                  <span>هاتف الزبون (اختياري)</span>
                  <input
                    type="text"
                    inputMode="tel"
                    dir="ltr"
                    data-osk="tel"
                    placeholder="06XXXXXXXX"
                    maxLength={PHONE_MAX}
                    value={phone}
                    onInput={(e) => setPhone((e.currentTarget as HTMLInputElement).value)}
                  />
                  {phoneInvalid && <span class="field-error">رقم الهاتف غير صالح</span>}
                </label>
                <label class="field">
                  <span>الاسم (اختياري)</span>
                  <input type="text" maxLength={NAME_MAX} value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
                </label>
              </div>
            )}

            {creditAmount > 0 && (
              <div class="pay-credit">
                {customer ? (
                  <p class="muted">
                    الكريدي على: <bdi>{customer.name}</bdi> (الدين الحالي <span dir="ltr">{formatMoney(customer.balance)}</span>)
                  </p>
                ) : (
                  <p class="tone-red">اختر الزبون للبيع بالكريدي</p>
                )}
                <button type="button" class="btn btn-ghost btn-sm" onClick={() => (dialogs.customer.value = true)}>
                  <Icon name="user" size={16} />
                  اختيار زبون
                </button>
              </div>
            )}
          </div>
        </div>

        {/* Outside the scrolling body: what is missing and the change stay in sight at every size. */}
        <footer class="pay-foot">
          <div class="pay-summary">
            {figures.remaining > 0 && (
              <div class="pay-remaining">
                <span>المتبقي</span>
                <strong dir="ltr">{formatMoney(figures.remaining)}</strong>
              </div>
            )}
            <div class={figures.change > 0 ? 'pay-change has-change' : 'pay-change'}>
              <span>الباقي للزبون</span>
              <strong dir="ltr" data-testid="pay-change">
                {formatMoney(figures.change)}
              </strong>
            </div>
          </div>
          <div class="pay-actions">
            <button type="button" class="btn btn-primary btn-lg pay-confirm" disabled={!ready} onClick={() => void confirm(true)}>
              <Icon name="printer" />
              تأكيد وطباعة
            </button>
            <button type="button" class="btn btn-secondary btn-lg pay-confirm" disabled={!ready} onClick={() => void confirm(false)}>
              <Icon name="check" />
              تأكيد بدون طباعة
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}
