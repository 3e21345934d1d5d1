import { call } from '../../bridge';
import { openScreen } from '../../state/screens';
import { toast } from '../../state/toasts';
import { cartLines } from './cartModel';
import { dialogs } from './posDialogs';
import { pos } from './posState';

let opening = false;

/** The pay button and F9: only with an open cash session and a cart the core can price. */
export async function openPayment(): Promise<void> {
  if (opening || pos.lines.value.length === 0 || dialogs.payment.value) return;
  opening = true;
  try {
    const [session, priced] = await Promise.all([
      call('currentSession', {}).catch(() => null),
      call('priceCart', { lines: cartLines(pos.lines.value), cartDiscount: pos.cartDiscount.value }).catch(() => null),
    ]);
    if (!session) {
      toast('افتح الصندوق قبل البيع', 'error');
      openScreen('cash');
      return;
    }
    if (!priced) return;
    pos.priced.value = priced;
    dialogs.payment.value = priced;
  } finally {
    opening = false;
  }
}
