import { call } from '../../bridge';
import type { PricedCart } from '../../bridge/commands';
import { openScreen } from '../../state/screens';
import { toast } from '../../state/toasts';
import { cartLines } from './cartModel';
import { dialogs } from './posDialogs';
import { pos } from './posState';

/** A scanner may add a line while the core prices: the cart is priced again, a few times at most. */
const PRICING_TRIES = 3;

let opening = false;

/** The core's price of the cart as it stands when the answer comes; null when it cannot be priced. */
async function priceCartAsItStands(): Promise<PricedCart | null> {
  for (let i = 0; i < PRICING_TRIES; i++) {
    const lines = pos.lines.value;
    const discount = pos.cartDiscount.value;
    if (lines.length === 0) return null;
    const priced = await call('priceCart', { lines: cartLines(lines), cartDiscount: discount }).catch(() => null);
    if (!priced) return null;
    if (pos.lines.value === lines && pos.cartDiscount.value === discount) return priced;
  }
  return null;
}

/**
 * The pay button and F9: only with an open cash session, and only on a fresh price of the cart as
 * it stands (never the price shown on the ticket, which may belong to an older cart).
 */
export async function openPayment(): Promise<void> {
  if (opening || pos.lines.value.length === 0 || dialogs.payment.value) return;
  opening = true;
  try {
    const [session, priced] = await Promise.all([call('currentSession', {}).catch(() => null), priceCartAsItStands()]);
    if (!session) {
      toast('افتح الصندوق قبل البيع', 'error');
      openScreen('cash');
      return;
    }
    if (!priced) return;
    pos.priced.value = priced;
    pos.pricingFailed.value = false;
    dialogs.payment.value = priced;
  } finally {
    opening = false;
  }
}
