import { call } from '../../bridge';
import type { PricedCart, PricedLine } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { actorCan } from '../../state/app';
import { CartLineRow } from './CartLineRow';
import { lineKey, pieceCount } from './cartModel';
import { CompletionPanel } from './CompletionPanel';
import { openDrawerByHand } from './drawerKey';
import { heldCarts, holdCurrentCart } from './heldCarts';
import { openPayment } from './openPayment';
import { printReceiptAtCounter } from './printReceipt';
import { dialogs } from './posDialogs';
import { clearCart, pos } from './posState';

export const KEY_HINT = 'F2 بحث · F4 خصم · F8 تعليق · F9 الدفع · 3*باركود = 3 قطع';

function StatusStrip() {
  const status = pos.status.value;
  if (!status) {
    return (
      <div class="pos-status is-idle" aria-live="polite">
        <Icon name="scan" size={18} />
        <span>الماسح جاهز</span>
      </div>
    );
  }
  return (
    <div class={status.ok ? 'pos-status is-ok' : 'pos-status is-error'} role="status" aria-live="polite" key={status.id}>
      <span class="pos-status-mark">{status.ok ? '✓' : '✕'}</span>
      <strong class="pos-status-title">
        <bdi>{status.title}</bdi>
      </strong>
      {status.sub && (
        <span class="pos-status-sub" dir="auto">
          {status.sub}
        </span>
      )}
    </div>
  );
}

function Totals({ priced, lineCount, pieces }: { priced: PricedCart | null; lineCount: number; pieces: number }) {
  const subtotal = priced?.subtotal ?? 0;
  const discount = priced?.discount ?? 0;
  const tax = priced?.tax ?? 0;
  return (
    <div class="pos-totals">
      <div class="pos-total-row">
        <span>المجموع</span>
        <span dir="ltr">{formatMoney(subtotal)}</span>
      </div>
      {discount > 0 && (
        <div class="pos-total-row is-discount">
          <span>الخصم</span>
          <span dir="ltr">{formatMoney(-discount)}</span>
        </div>
      )}
      {tax > 0 && (
        <div class="pos-total-row is-tax">
          <span>منها الضريبة</span>
          <span dir="ltr">{formatMoney(tax)}</span>
        </div>
      )}
      <div class="pos-grand">
        <span class="pos-grand-label">
          الإجمالي
          <small>
            {lineCount} سطر · {pieces} قطعة
          </small>
        </span>
        <span class="pos-grand-value" dir="ltr" data-testid="cart-total">
          {formatMoney(priced?.total ?? 0)}
        </span>
      </div>
    </div>
  );
}

export function TicketPane() {
  const lines = pos.lines.value;
  const failed = pos.pricingFailed.value;
  const priced = failed ? null : pos.priced.value;
  const customer = pos.customer.value;
  const completion = pos.completion.value;
  const held = heldCarts.value;
  const pieces = pieceCount(lines);
  const empty = lines.length === 0;
  const byKey = new Map<string, PricedLine>();
  for (const p of priced?.lines ?? []) byKey.set(lineKey(p.productId, p.colorId, p.sizeId), p);
  const canPay = !empty && !failed && pos.priced.value !== null;
  const [paired] = useLoad(() => call('syncStatus', {}).then((status) => status.paired), [], false);

  return (
    <section class="pos-ticket" aria-label="التذكرة">
      <header class="ticket-head">
        <h2 class="ticket-title">
          التذكرة <span class="count-pill">{pieces}</span>
        </h2>
        <button
          type="button"
          class={customer ? 'ticket-customer is-chosen' : 'ticket-customer'}
          onClick={() => (dialogs.customer.value = true)}
        >
          <Icon name="user" size={18} />
          <bdi>{customer ? customer.name : 'زبون'}</bdi>
        </button>
        <span class="ticket-head-end">
          {held.length > 0 && (
            <button type="button" class="ticket-tool" title="السلال المعلقة" onClick={() => (dialogs.held.value = true)}>
              ⏸ {held.length}
            </button>
          )}
          {!empty && (
            <>
              <button type="button" class="ticket-tool" title="تعليق السلة (F8)" aria-label="تعليق السلة" onClick={() => void holdCurrentCart()}>
                ⏸
              </button>
              <button type="button" class="ticket-tool is-danger" onClick={clearCart}>
                إفراغ
              </button>
            </>
          )}
        </span>
      </header>

      <StatusStrip />

      <div class="ticket-body">
        {completion && <CompletionPanel sale={completion} />}
        {empty && !completion && <p class="ticket-empty">امسح منتجاً أو اختره من القائمة</p>}
        {!empty && (
          <ul class="cart-lines" aria-label="السلة">
            {lines.map((line) => (
              <CartLineRow key={line.key} line={line} priced={byKey.get(line.key)} pricedCart={!failed} />
            ))}
          </ul>
        )}
      </div>

      <Totals priced={priced} lineCount={lines.length} pieces={pieces} />

      <div class="ticket-keys">
        {actorCan('discount') && (
          <button type="button" class="ticket-key" disabled={empty} onClick={() => (dialogs.discount.value = true)}>
            <Icon name="percent" size={18} />
            خصم
          </button>
        )}
        <button type="button" class="ticket-key" onClick={() => void openDrawerByHand()}>
          <Icon name="drawer" size={18} />
          {actorCan('cash_moves') ? 'فتح الدرج' : 'فتح الدرج 🔒'}
        </button>
        {paired && (
          <button type="button" class="ticket-key" disabled={empty} onClick={() => (dialogs.delivery.value = true)}>
            <Icon name="truck" size={18} />
            توصيل
          </button>
        )}
        <button
          type="button"
          class="ticket-key"
          disabled={!pos.lastSale.value}
          onClick={() => pos.lastSale.value && void printReceiptAtCounter(pos.lastSale.value.id)}
        >
          <Icon name="printer" size={18} />
          آخر إيصال
        </button>
      </div>

      <button type="button" class="pos-pay" disabled={!canPay} onClick={() => void openPayment()}>
        <span>الدفع</span>
        <span class="pos-pay-total" dir="ltr">
          {formatMoney(priced?.total ?? 0)}
        </span>
      </button>
      <p class="pos-hint">{KEY_HINT}</p>
    </section>
  );
}
