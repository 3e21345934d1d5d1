import { useEffect, useState } from 'preact/hooks';
import type { PricedLine } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { lineWarning, readQtyText, type PosLine } from './cartModel';
import { dialogs } from './posDialogs';
import { changeQty, lineStockItems, pos, productInfo } from './posState';

export const FLASH_MS = 650;

interface CartLineRowProps {
  line: PosLine;
  /** The core's price of this line; absent while the cart cannot be priced. */
  priced: PricedLine | undefined;
  /** False when pricing failed: the line shows no price. */
  pricedCart: boolean;
}

function useFlash(key: string): boolean {
  const flash = pos.flash.value;
  const [on, setOn] = useState(false);
  useEffect(() => {
    if (flash?.key !== key) return;
    setOn(true);
    const timer = setTimeout(() => setOn(false), FLASH_MS);
    return () => clearTimeout(timer);
  }, [flash]);
  return on;
}

function QtyField({ line }: { line: PosLine }) {
  const [text, setText] = useState(String(line.qty));
  useEffect(() => setText(String(line.qty)), [line.qty]);
  const apply = () => {
    const qty = readQtyText(text);
    if (qty === null) setText(String(line.qty));
    else changeQty(line.key, qty);
  };
  return (
    <input
      type="text"
      inputMode="numeric"
      class="stepper-qty"
      aria-label="الكمية"
      data-osk="num"
      value={text}
      onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
      onFocus={(e) => (e.currentTarget as HTMLInputElement).select()}
      onBlur={apply}
      onKeyDown={(e) => {
        if (e.key === 'Enter') (e.currentTarget as HTMLInputElement).blur();
      }}
    />
  );
}

export function CartLineRow({ line, priced, pricedCart }: CartLineRowProps) {
  const flashing = useFlash(line.key);
  const [info] = useLoad(() => productInfo(line.productId), [line.productId], null);
  const warning = info ? lineWarning(line.qty, lineStockItems(line, info)) : null;
  const unit = priced?.unitPrice ?? line.price;

  return (
    <li class={flashing ? 'cart-line is-flashing' : 'cart-line'} data-line-key={line.key}>
      <div class="cart-line-main">
        <button type="button" class="cart-line-name" title="تعديل السطر" onClick={() => (dialogs.lineEditor.value = line.key)}>
          <bdi>{line.name}</bdi>
        </button>
        <span class="cart-line-sub">
          {pricedCart ? (
            <>
              <span dir="ltr">{line.qty}</span> × <span dir="ltr">{formatMoney(unit, '')}</span>
              {line.lineDiscount > 0 && (
                <>
                  {' · خصم '}
                  <span dir="ltr">{formatMoney(line.lineDiscount, '')}</span>
                </>
              )}
            </>
          ) : (
            <span dir="ltr">{line.qty}</span>
          )}
        </span>
        {warning && <span class="cart-line-warning">{warning}</span>}
      </div>
      <div class="stepper">
        <button type="button" class="stepper-btn" aria-label="ناقص" onClick={() => changeQty(line.key, line.qty - 1)}>
          <Icon name={line.qty === 1 ? 'trash' : 'minus'} size={20} />
        </button>
        <QtyField line={line} />
        <button type="button" class="stepper-btn" aria-label="زائد" onClick={() => changeQty(line.key, line.qty + 1)}>
          <Icon name="plus" size={20} />
        </button>
      </div>
      <span class="cart-line-amount" dir="ltr">
        {pricedCart && priced ? formatMoney(priced.amount) : ''}
      </span>
    </li>
  );
}
