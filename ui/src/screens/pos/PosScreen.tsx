import { useEffect, useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import { useLoad } from '../../components/useLoad';
import { installScanner } from '../../scanner';
import { actorCan, appState } from '../../state/app';
import { searchProducts } from '../products/searchProducts';
import { CartDiscountDialog, resetDiscountMode } from './CartDiscountDialog';
import { cartLines, multiplierPrefix } from './cartModel';
import { CatalogPane } from './CatalogPane';
import { enterCode } from './codeEntry';
import { CustomerPicker } from './CustomerPicker';
import { HeldCartsDialog } from './HeldCartsDialog';
import { holdCurrentCart, loadHeldCarts } from './heldCarts';
import { LineEditor } from './LineEditor';
import { openPayment } from './openPayment';
import { PaymentPanel } from './PaymentPanel';
import { anyDialogOpen, closeAllDialogs, dialogs } from './posDialogs';
import { pos } from './posState';
import { QuickCreateDialog } from './QuickCreateDialog';
import { focusSearch } from './searchField';
import { TicketPane } from './TicketPane';
import { VariantPicker } from './VariantPicker';
import './pos.css';

export const GRID_LIMIT = 400;

/** The core prices the cart after every change and whenever data change elsewhere. */
function usePricing(): void {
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
}

function useFunctionKeys(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (anyDialogOpen()) return;
      switch (event.key) {
        case 'F2':
          focusSearch();
          break;
        case 'F4':
          if (pos.lines.value.length === 0 || !actorCan('discount')) return;
          dialogs.discount.value = true;
          break;
        case 'F8':
          void holdCurrentCart();
          break;
        case 'F9':
          void openPayment();
          break;
        default:
          return;
      }
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function PosScreen() {
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [favorites, setFavorites] = useState(false);
  const searchText = useRef(search);
  searchText.current = search;

  const [rows, loading] = useLoad(
    () =>
      searchProducts({ search, categoryId: categoryId || undefined, favorites, limit: GRID_LIMIT }).then((list) =>
        list.filter((p) => p.sellable === 1),
      ),
    [search, categoryId, favorites],
    [] as ProductListRow[],
  );
  const shownRows = useRef(rows);
  shownRows.current = rows;

  usePricing();
  useFunctionKeys();

  useEffect(() => {
    void loadHeldCarts();
    resetDiscountMode();
    focusSearch();
    const uninstall = installScanner({
      enabled: () => !anyDialogOpen(),
      onScan: (scanned) => {
        // "3*" typed by hand, then the scan: the count applies to the scanned code.
        const count = multiplierPrefix(searchText.current);
        if (count !== null) setSearch('');
        void enterCode(count !== null ? `${count}*${scanned}` : scanned);
      },
    });
    return () => {
      uninstall();
      closeAllDialogs();
    };
  }, []);

  const submitSearch = async () => {
    const list = shownRows.current;
    const only = list.length === 1 ? list[0]! : null;
    const outcome = await enterCode(searchText.current, { onlyProduct: only });
    if (outcome === 'found' || outcome === 'quick_create') setSearch('');
  };

  return (
    <div class="pos">
      <CatalogPane
        search={search}
        onSearch={setSearch}
        onSubmit={() => void submitSearch()}
        categoryId={categoryId}
        onCategory={setCategoryId}
        favorites={favorites}
        onFavorites={setFavorites}
        rows={rows}
        loading={loading}
      />
      <TicketPane />
      {dialogs.picker.value && <VariantPicker request={dialogs.picker.value} />}
      {dialogs.quickCreate.value !== null && <QuickCreateDialog code={dialogs.quickCreate.value} />}
      {dialogs.lineEditor.value !== null && <LineEditor lineKey={dialogs.lineEditor.value} />}
      {dialogs.discount.value && <CartDiscountDialog />}
      {dialogs.held.value && <HeldCartsDialog />}
      {dialogs.payment.value && <PaymentPanel priced={dialogs.payment.value} />}
      {dialogs.customer.value && <CustomerPicker />}
    </div>
  );
}
