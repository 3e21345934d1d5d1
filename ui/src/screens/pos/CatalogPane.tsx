import { memo } from 'preact/compat';
import { call } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { swatchColor } from '../../components/swatchColor';
import { useLoad } from '../../components/useLoad';
import { runActionAsync } from '../../state/actions';
import { actorCan } from '../../state/app';
import { chooseProduct } from './codeEntry';
import { SEARCH_FIELD_ID } from './searchField';
import { pos } from './posState';
import { ProductTile } from './ProductTile';
import { SoundToggle } from './SoundToggle';

interface CatalogPaneProps {
  search: string;
  onSearch: (text: string) => void;
  onSubmit: (text: string) => void;
  categoryId: string;
  onCategory: (id: string) => void;
  favorites: boolean;
  onFavorites: (on: boolean) => void;
  rows: ProductListRow[];
  loading: boolean;
}

/** Coloured by the status line; alone so that a scan redraws it and not the catalogue. */
function ScannerLight() {
  const status = pos.status.value;
  const light = status ? (status.ok ? 'is-ok' : 'is-error') : '';
  return (
    <span class={`scanner-light ${light}`} title="الماسح جاهز" aria-hidden="true">
      <Icon name="barcode" size={22} />
    </span>
  );
}

const pick = (row: ProductListRow) => void chooseProduct(row);
const toggleFavorite = (row: ProductListRow) => void runActionAsync(() => call('toggleFavorite', { productId: row.id }));

/** Redrawn only when its rows change, not with every key typed above it. */
const ProductGrid = memo(function ProductGrid({ rows, loading }: { rows: ProductListRow[]; loading: boolean }) {
  return (
    <div class="pos-grid">
      {rows.map((row) => (
        <ProductTile key={row.id} row={row} onPick={pick} onToggleFavorite={toggleFavorite} />
      ))}
      {rows.length === 0 && !loading && (
        <p class="pos-grid-empty">
          لا توجد منتجات.
          {actorCan('products') && ' أضفها من «المنتجات».'}
        </p>
      )}
    </div>
  );
});

export function CatalogPane(props: CatalogPaneProps) {
  const { search, onSearch, onSubmit, categoryId, onCategory, favorites, onFavorites, rows, loading } = props;
  const [categories] = useLoad(() => call('listCategories', {}), [], []);

  return (
    <section class="pos-catalog" aria-label="المنتجات">
      <div class="pos-searchbar">
        <ScannerLight />
        <label class="pos-search">
          <Icon name="search" size={20} />
          <input
            id={SEARCH_FIELD_ID}
            type="text"
            aria-label="بحث أو باركود"
            placeholder="ابحث بالاسم أو امسح الباركود…"
            autocomplete="off"
            value={search}
            onInput={(e) => onSearch((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              onSubmit((e.currentTarget as HTMLInputElement).value);
            }}
          />
          {search && (
            <button type="button" class="pos-search-clear" aria-label="مسح البحث" title="مسح البحث" onClick={() => onSearch('')}>
              <Icon name="x" size={18} />
            </button>
          )}
        </label>
        <button
          type="button"
          class={favorites ? 'pos-tool is-on' : 'pos-tool'}
          aria-label="المفضلة"
          title="المفضلة"
          aria-pressed={favorites}
          onClick={() => onFavorites(!favorites)}
        >
          <Icon name="star" size={22} />
        </button>
        <SoundToggle />
      </div>

      <div class="pos-chips" role="group" aria-label="الفئات">
        <button type="button" class={categoryId === '' ? 'pos-chip is-active' : 'pos-chip'} onClick={() => onCategory('')}>
          الكل
        </button>
        {categories.map((c) => (
          <button
            key={c.id}
            type="button"
            class={categoryId === c.id ? 'pos-chip is-active' : 'pos-chip'}
            style={{ '--chip': swatchColor(c.color) }}
            onClick={() => onCategory(c.id)}
          >
            <span class="swatch" style={{ background: swatchColor(c.color) }} />
            <bdi>{c.name}</bdi>
          </button>
        ))}
      </div>

      <ProductGrid rows={rows} loading={loading} />
    </section>
  );
}
