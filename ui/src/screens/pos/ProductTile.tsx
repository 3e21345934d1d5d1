import { useState } from 'preact/hooks';
import type { ProductListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { swatchColor } from '../../components/swatchColor';
import { formatMoney } from '../../format';

interface ProductTileProps {
  row: ProductListRow;
  onPick: (row: ProductListRow) => void;
  onToggleFavorite: (row: ProductListRow) => void;
}

/** Out of stock at 0 or below; low at or below the larger of its threshold and 2. */
export function tileStock(row: Pick<ProductListRow, 'track_stock' | 'qty' | 'low_stock'>): 'out' | 'low' | 'ok' | null {
  if (row.track_stock !== 1 || row.qty === null) return null;
  if (row.qty <= 0) return 'out';
  if (row.qty <= Math.max(row.low_stock, 2)) return 'low';
  return 'ok';
}

function TilePicture({ row }: { row: ProductListRow }) {
  const [broken, setBroken] = useState(false);
  if (row.image && !broken) {
    return <img class="tile-picture" src={row.image} alt="" loading="lazy" onError={() => setBroken(true)} />;
  }
  return (
    <span class="tile-picture tile-initials" aria-hidden="true">
      {Array.from(row.name.trim()).slice(0, 2).join('')}
    </span>
  );
}

export function ProductTile({ row, onPick, onToggleFavorite }: ProductTileProps) {
  const stock = tileStock(row);
  const classes = ['pos-tile', stock === 'out' ? 'is-out' : '', stock === 'low' ? 'is-low' : ''].filter(Boolean).join(' ');
  return (
    <button
      type="button"
      class={classes}
      style={{ '--accent-tile': swatchColor(row.category_color) }}
      onClick={() => onPick(row)}
      onContextMenu={(e) => {
        e.preventDefault();
        onToggleFavorite(row);
      }}
    >
      <TilePicture row={row} />
      <span class="tile-flags">
        {row.favorite === 1 && (
          <span class="tile-star" title="مفضل">
            <Icon name="star" size={14} />
          </span>
        )}
        {row.origin === 'platform' && (
          <span class="tile-cloud" title="مرتبط بالمنصة">
            <Icon name="cloud" size={14} />
          </span>
        )}
      </span>
      <span class="tile-name" dir="auto">
        {row.name}
      </span>
      <span class="tile-foot">
        <span class="tile-price" dir="ltr">
          {formatMoney(row.price)}
        </span>
        {stock !== null && (
          <span class={`tile-qty tile-qty-${stock}`} dir="ltr">
            {row.qty}
          </span>
        )}
      </span>
      {row.variant_count > 0 && <span class="tile-options">خيارات</span>}
    </button>
  );
}
