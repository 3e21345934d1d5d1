import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductListRow, ProductSort, StockValue } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { ProductBadges } from '../../components/ProductBadges';
import { QtyBadge } from '../../components/QtyBadge';
import { SearchBox } from '../../components/SearchBox';
import { SortSelect } from '../../components/SortSelect';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { actorCan } from '../../state/app';
import { searchProducts } from '../products/searchProducts';

interface QuantitiesTabProps {
  search: string;
  onSearch: (text: string) => void;
  sort: ProductSort;
  onSort: (sort: ProductSort) => void;
  onOpenCard: (row: ProductListRow) => void;
  onAdjust: (row: ProductListRow) => void;
}

const NO_VALUE: StockValue = { items: 0, units: 0, costValue: 0, retailValue: 0 };

function Stat({ label, value }: { label: string; value: string | number }) {
  return (
    <div class="stat">
      <span class="stat-label">{label}</span>
      <span class="stat-value" dir="ltr">{value}</span>
    </div>
  );
}

export function QuantitiesTab({ search, onSearch, sort, onSort, onOpenCard, onAdjust }: QuantitiesTabProps) {
  const [lowOnly, setLowOnly] = useState(false);
  const withCosts = actorCan('view_costs');
  const [value] = useLoad(() => call('stockValue', {}), [], NO_VALUE);
  const [rows, loading] = useLoad(
    () => searchProducts({ search, sort, lowStock: lowOnly || undefined, trackedOnly: true }),
    [search, sort, lowOnly],
    [],
  );
  const tracked = rows.filter((r) => r.track_stock === 1);
  const columns = withCosts ? 7 : 5;

  return (
    <>
      <div class="stat-grid">
        <Stat label="منتجات متتبعة" value={value.items} />
        <Stat label="الوحدات في المخزون" value={value.units} />
        {withCosts && <Stat label="القيمة بالتكلفة" value={formatMoney(value.costValue)} />}
        <Stat label="القيمة بثمن البيع" value={formatMoney(value.retailValue)} />
      </div>
      <div class="toolbar">
        <SearchBox placeholder="بحث أو باركود" value={search} onInput={onSearch} />
        <SortSelect value={sort} onChange={onSort} />
        <label class="check">
          <input type="checkbox" checked={lowOnly} onChange={(e) => setLowOnly((e.currentTarget as HTMLInputElement).checked)} />
          الناقصة فقط
        </label>
      </div>
      <div class="table-wrap">
        <table class="data-table">
          <thead>
            <tr>
              <th>المنتج</th>
              <th>الكمية</th>
              <th>محجوز أونلاين</th>
              <th>حد التنبيه</th>
              {withCosts && <th>التكلفة</th>}
              {withCosts && <th>القيمة</th>}
              <th />
            </tr>
          </thead>
          <tbody>
            {tracked.length === 0 && !loading && (
              <tr>
                <td class="empty" colSpan={columns}>
                  لا توجد منتجات متتبعة
                </td>
              </tr>
            )}
            {tracked.map((p) => {
              const qty = p.qty ?? 0;
              return (
                <tr key={p.id} class="is-clickable" onClick={() => onOpenCard(p)}>
                  <td>
                    <span class="name-cell">
                      <span class="name" dir="auto">
                        {p.name}
                      </span>
                      <ProductBadges origin={p.origin} variantCount={p.variant_count} />
                    </span>
                  </td>
                  <td>
                    <QtyBadge qty={qty} threshold={p.low_stock} />
                  </td>
                  <td class="num">{p.remote_reserved ? p.remote_reserved : '—'}</td>
                  <td class="num">{p.low_stock}</td>
                  {withCosts && (
                    <td class="num">
                      <span dir="ltr">{formatMoney(p.cost)}</span>
                    </td>
                  )}
                  {withCosts && (
                    <td class="num">
                      <span dir="ltr">{formatMoney(Math.max(0, qty) * p.cost)}</span>
                    </td>
                  )}
                  <td class="cell-actions">
                    <button
                      type="button"
                      class="btn btn-secondary btn-sm"
                      onClick={(e) => {
                        e.stopPropagation();
                        onAdjust(p);
                      }}
                    >
                      <Icon name="edit" size={16} />
                      تعديل
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </>
  );
}
