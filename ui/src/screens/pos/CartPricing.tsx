import { useEffect } from 'preact/hooks';
import { call } from '../../bridge';
import { appState } from '../../state/app';
import { cartLines } from './cartModel';
import { pos } from './posState';

/** Prices the cart after every change and whenever data change elsewhere. Draws nothing. */
export function CartPricing() {
  const lines = pos.lines.value;
  const discount = pos.cartDiscount.value;
  const tick = appState.tick.value;
  useEffect(() => {
    if (lines.length === 0) {
      pos.priced.value = null;
      pos.pricingFailed.value = false;
      return;
    }
    let current = true;
    call('priceCart', { lines: cartLines(lines), cartDiscount: discount })
      .then((priced) => {
        if (!current) return;
        pos.priced.value = priced;
        pos.pricingFailed.value = false;
      })
      .catch(() => {
        if (!current) return;
        pos.priced.value = null;
        pos.pricingFailed.value = true;
      });
    return () => {
      current = false;
    };
  }, [lines, discount, tick]);
  return null;
}
