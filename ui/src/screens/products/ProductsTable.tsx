import type { ProductListRow } from '../../bridge/commands';
import { ProductBadges } from '../../components/ProductBadges';
import { QtyBadge } from '../../components/QtyBadge';
import { swatchColor } from '../../components/swatchColor';
import { formatMoney } from '../../format';
import { marginText } from './productForm';

interface ProductsTableProps {
  rows: ProductListRow[];
  /** While the first answer is awaited the list is not known to be empty. */
  loading: boolean;
  withCosts: boolean;
  onOpen: (id: string) => void;
  /** While choosing products for labels: the chosen ids; a click on a row then chooses it. */
  isChosen?: (id: string) => boolean;
  onToggle?: (id: string) => void;
}

export function ProductsTable({ rows, loading, withCosts, onOpen, isChosen, onToggle }: ProductsTableProps) {
  const choosing = isChosen !== undefined && onToggle !== undefined;
  const columns = (withCosts ? 7 : 5) + (choosing ? 1 : 0);
  return (
    <div class="table-wrap">
      <table class="data-table products-table">
        <thead>
          <tr>
            {choosing && <th class="select-cell" aria-label="اختيار" />}
            <th>المنتج</th>
            <th>الفئة</th>
            <th>الباركود</th>
            <th>ثمن البيع</th>
            {withCosts && <th>التكلفة</th>}
            {withCosts && <th>الهامش</th>}
            <th>المخزون</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={columns}>
                لا توجد منتجات بعد
              </td>
            </tr>
          )}
          {rows.map((p) => (
            <tr
              key={p.id}
              class={choosing && isChosen(p.id) ? 'is-clickable is-selected' : 'is-clickable'}
              onClick={() => (choosing ? onToggle(p.id) : onOpen(p.id))}
            >
              {choosing && (
                <td class="select-cell">
                  <input
                    type="checkbox"
                    aria-label={`اختيار ${p.name}`}
                    checked={isChosen(p.id)}
                    onClick={(e) => e.stopPropagation()}
                    onChange={() => onToggle(p.id)}
                  />
                </td>
              )}
              <td>
                <span class="name-cell">
                  <span class="name" dir="auto">
                    {p.name}
                  </span>
                  <ProductBadges origin={p.origin} variantCount={p.variant_count} />
                </span>
              </td>
              <td>
                {p.category_name ? (
                  <span class="category-cell">
                    <span class="swatch" style={{ background: swatchColor(p.category_color) }} />
                    <bdi>{p.category_name}</bdi>
                  </span>
                ) : (
                  '—'
                )}
              </td>
              <td>
                <span class="code">{p.barcode || p.sku || '—'}</span>
              </td>
              <td class="num">
                <span dir="ltr">{formatMoney(p.price)}</span>
              </td>
              {withCosts && (
                <td class="num">
                  <span dir="ltr">{formatMoney(p.cost)}</span>
                </td>
              )}
              {withCosts && (
                <td class="num">
                  <span dir="ltr">{marginText(p.price, p.cost)}</span>
                </td>
              )}
              <td>
                {p.track_stock !== 1 || p.qty === null ? (
                  <span class="muted">غير متتبع</span>
                ) : (
                  <QtyBadge qty={p.qty} threshold={p.low_stock} />
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
