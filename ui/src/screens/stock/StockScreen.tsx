import { useState } from 'preact/hooks';
import type { Permission, ProductListRow } from '../../bridge/commands';
import type { Counts } from './stocktakeModel';
import { TabBar } from '../../components/TabBar';
import { useSortChoice } from '../../components/useSortChoice';
import { actorCan } from '../../state/app';
import { AdjustmentDialog } from './AdjustmentDialog';
import { MovementsTab } from './MovementsTab';
import { QuantitiesTab } from './QuantitiesTab';
import { EMPTY_RECEIPT, type Receipt } from './receipt';
import { ReceivingTab } from './ReceivingTab';
import { StockCardDialog } from './StockCardDialog';
import { nextStockTab, type StockTab } from './stockTab';
import { StocktakeTab } from './StocktakeTab';
import '../../components/lists.css';
import '../products/products.css';
import './stock.css';

const TABS: readonly { id: StockTab; label: string; permission?: Permission }[] = [
  { id: 'quantities', label: 'الكميات' },
  { id: 'movements', label: 'الحركات' },
  { id: 'receiving', label: 'استلام بضاعة', permission: 'purchases' },
  { id: 'stocktake', label: 'الجرد' },
];

function firstTab(): StockTab {
  const wanted = nextStockTab.value;
  nextStockTab.value = null;
  return wanted && TABS.some((t) => t.id === wanted && (!t.permission || actorCan(t.permission))) ? wanted : 'quantities';
}

export function StockScreen() {
  const [tab, setTab] = useState<StockTab>(firstTab);
  // The quantities search and the stocktake name filter are one text.
  const [search, setSearch] = useState('');
  const [sort, setSort] = useSortChoice('stock');
  const [adjusting, setAdjusting] = useState<ProductListRow | null>(null);
  const [card, setCard] = useState<ProductListRow | null>(null);
  // A stocktake in progress survives a look at the other tabs.
  const [counts, setCounts] = useState<Counts>({});
  const [receipt, setReceipt] = useState<Receipt>(EMPTY_RECEIPT);
  const tabs = TABS.filter((t) => !t.permission || actorCan(t.permission));

  return (
    <div class="page page-wide">
      <h1 class="page-title">المخزون</h1>
      <TabBar class="stock-tabs" tabs={tabs} current={tab} onChoose={setTab} />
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
      {tab === 'receiving' && <ReceivingTab receipt={receipt} onReceipt={setReceipt} />}
      {tab === 'stocktake' && (
        <StocktakeTab search={search} onSearch={setSearch} sort={sort} counts={counts} onCounts={setCounts} />
      )}
      {adjusting && <AdjustmentDialog product={adjusting} onClose={() => setAdjusting(null)} />}
      {card && <StockCardDialog productId={card.id} productName={card.name} onClose={() => setCard(null)} />}
    </div>
  );
}
