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
}

export function ProductsTable({ rows, loading, withCosts, onOpen }: ProductsTableProps) {
  const columns = withCosts ? 7 : 5;
  return (
    <div class="table-wrap">
      <table class="data-table products-table">
        <thead>
          <tr>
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
            <tr key={p.id} class="is-clickable" onClick={() => onOpen(p.id)}>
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
