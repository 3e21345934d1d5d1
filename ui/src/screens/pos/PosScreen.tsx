import { useEffect, useRef, useState } from 'preact/hooks';
import type { ProductListRow } from '../../bridge/commands';
import { useLoad } from '../../components/useLoad';
import { installScanner } from '../../scanner';
import { actorCan } from '../../state/app';
import { searchProducts } from '../products/searchProducts';
import { resetDiscountMode } from './CartDiscountDialog';
import { multiplierPrefix } from './cartModel';
import { CartPricing } from './CartPricing';
import { CatalogPane } from './CatalogPane';
import { enterCode } from './codeEntry';
import { holdCurrentCart, loadHeldCarts } from './heldCarts';
import { openPayment } from './openPayment';
import { PosDialogs } from './PosDialogs';
import { anyDialogOpen, closeAllDialogs, dialogs } from './posDialogs';
import { knownProductRow, pos } from './posState';
import { focusSearch, SEARCH_FIELD_ID } from './searchField';
import { TicketPane } from './TicketPane';
import './pos.css';

export const GRID_LIMIT = 400;
/** The grid follows the search text once typing pauses; a scanner's leaked keys never reach it. */
export const GRID_SEARCH_DELAY_MS = 200;

function sellable(filter: { search: string; categoryId: string; favorites: boolean }): Promise<ProductListRow[]> {
  return searchProducts({
    search: filter.search,
    categoryId: filter.categoryId || undefined,
    favorites: filter.favorites,
    limit: GRID_LIMIT,
  }).then((list) => {
    const rows = list.filter((p) => p.sellable === 1);
    rows.forEach(knownProductRow);
    return rows;
  });
}

function useDebounced<T>(value: T, ms: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), ms);
    return () => clearTimeout(timer);
  }, [value]);
  return settled;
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
  const gridSearch = useDebounced(search, GRID_SEARCH_DELAY_MS);
  const filter = { search: gridSearch, categoryId, favorites };

  const [rows, loading] = useLoad(() => sellable(filter), [gridSearch, categoryId, favorites], [] as ProductListRow[]);
  const shown = useRef({ rows, filter });
  shown.current = { rows, filter };

  useFunctionKeys();

  useEffect(() => {
    void loadHeldCarts();
    resetDiscountMode();
    focusSearch();
    const uninstall = installScanner({
      enabled: () => !anyDialogOpen(),
      onScan: (scanned) => {
        // "3*" typed by hand, then the scan: the count applies to the scanned code. The field was
        // just put back as it was before the burst.
        const field = document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement | null;
        const count = multiplierPrefix(field?.value ?? '');
        if (count !== null) setSearch('');
        void enterCode(count !== null ? `${count}*${scanned}` : scanned);
      },
    });
    return () => {
      uninstall();
      closeAllDialogs();
    };
  }, []);

  const submitSearch = async (text: string) => {
    // Enter may come before the grid caught up with the typing.
    const { rows: current, filter: listed } = shown.current;
    const list = listed.search === text ? current : await sellable({ ...listed, search: text });
    const outcome = await enterCode(text, { onlyProduct: list.length === 1 ? list[0]! : null });
    if (outcome === 'found' || outcome === 'quick_create') setSearch('');
  };

  return (
    <div class="pos">
      <CatalogPane
        search={search}
        onSearch={setSearch}
        onSubmit={submitSearch}
        categoryId={categoryId}
        onCategory={setCategoryId}
        favorites={favorites}
        onFavorites={setFavorites}
        rows={rows}
        loading={loading}
      />
      <TicketPane />
      <CartPricing />
      <PosDialogs />
    </div>
  );
}
