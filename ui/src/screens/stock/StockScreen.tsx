import { useState } from 'preact/hooks';
import type { ProductListRow } from '../../bridge/commands';
import type { Counts } from './stocktakeModel';
import { useSortChoice } from '../../components/useSortChoice';
import { AdjustmentDialog } from './AdjustmentDialog';
import { MovementsTab } from './MovementsTab';
import { QuantitiesTab } from './QuantitiesTab';
import { StockCardDialog } from './StockCardDialog';
import { StocktakeTab } from './StocktakeTab';
import '../../components/lists.css';
import '../products/products.css';
import './stock.css';

type StockTab = 'quantities' | 'movements' | 'stocktake';

const TABS: readonly { id: StockTab; label: string }[] = [
  { id: 'quantities', label: 'الكميات' },
  { id: 'movements', label: 'الحركات' },
  { id: 'stocktake', label: 'الجرد' },
];

export function StockScreen() {
  const [tab, setTab] = useState<StockTab>('quantities');
  // The quantities search and the stocktake name filter are one text.
  const [search, setSearch] = useState('');
  const [sort, setSort] = useSortChoice('stock');
  const [adjusting, setAdjusting] = useState<ProductListRow | null>(null);
  const [card, setCard] = useState<ProductListRow | null>(null);
  // A stocktake in progress survives a look at the other tabs.
  const [counts, setCounts] = useState<Counts>({});

  return (
    <div class="page page-wide">
      <h1 class="page-title">المخزون</h1>
      <div class="tabs stock-tabs" role="tablist">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            class={tab === t.id ? 'tab is-active' : 'tab'}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {tab === 'quantities' && (
        <QuantitiesTab
          search={search}
          onSearch={setSearch}
          sort={sort}
          onSort={setSort}
          onOpenCard={setCard}
          onAdjust={setAdjusting}
        />
      )}
      {tab === 'movements' && <MovementsTab />}
      {tab === 'stocktake' && (
        <StocktakeTab search={search} onSearch={setSearch} sort={sort} counts={counts} onCounts={setCounts} />
      )}
      {adjusting && <AdjustmentDialog product={adjusting} onClose={() => setAdjusting(null)} />}
      {card && <StockCardDialog productId={card.id} productName={card.name} onClose={() => setCard(null)} />}
    </div>
  );
}
