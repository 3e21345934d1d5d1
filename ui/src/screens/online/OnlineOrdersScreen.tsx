import { useEffect, useState } from 'preact/hooks';
import {
  call,
  type OnlineBalances,
  type OnlineOrderRow,
  type OnlineOrderState,
  type OnlineSettlementPreview,
} from '../../bridge';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { TabBar } from '../../components/TabBar';
import { useLoad } from '../../components/useLoad';
import { useSyncStatus } from '../../components/useSyncStatus';
import { formatMoney } from '../../format';
import { OnlineFigures } from './OnlineFigures';
import { OnlineOrdersTable } from './OnlineOrdersTable';
import { SettleDialog } from './SettleDialog';
import {
  allSelected,
  keepSelectable,
  ONLINE_TABS,
  ORDERS_SHOWN,
  selectableIds,
  SETTLE_TEXTS,
  settleKind,
  toggleId,
} from './onlineModel';
import '../../components/lists.css';
import './online.css';

/** Website orders imported by the synchronisation, and their settlement with the delivery company. */
export function OnlineOrdersScreen() {
  const [tab, setTab] = useState<OnlineOrderState>('due');
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<readonly string[]>([]);
  const [settling, setSettling] = useState<{ ids: readonly string[]; preview: OnlineSettlementPreview } | null>(null);
  const link = useSyncStatus();

  const [balances] = useLoad<OnlineBalances | null>(() => call('onlineBalances', {}), [], null);
  const [rows, loading] = useLoad(
    () => call('listOnlineOrders', { state: tab, search: search.trim() || undefined, limit: ORDERS_SHOWN }),
    [tab, search],
    [] as OnlineOrderRow[],
  );
  // Orders settled, reversed or filtered out since they were ticked leave the selection.
  useEffect(() => setSelected((s) => keepSelectable(s, rows)), [rows]);

  const [preview] = useLoad<OnlineSettlementPreview | null>(
    () => (selected.length > 0 ? call('previewOnlineSettlement', { ids: [...selected] }) : Promise.resolve(null)),
    [selected.join(',')],
    null,
  );
  // The figures stand for the selection only once the core has answered for all of it.
  const current = preview !== null && selected.length > 0 && preview.count === selected.length ? preview : null;
  const due = current?.due ?? 0;

  const choosable = selectableIds(rows);
  const everything = allSelected(selected, rows);
  const action = SETTLE_TEXTS[settleKind(due)].action(selected.length);

  const chooseTab = (id: OnlineOrderState) => {
    setTab(id);
    setSelected([]);
  };

  return (
    <div class="page page-wide online-page">
      <header class="page-head">
        <h1 class="page-title">طلبات الموقع</h1>
        <SearchBox placeholder="رقم الطلب، الزبون، الهاتف، المدينة" value={search} onInput={setSearch} />
      </header>

      {link?.onlineError && (
        <div class="warn-bar" role="alert">
          <Icon name="alert" />
          <span dir="auto">{link.onlineError}</span>
        </div>
      )}

      <OnlineFigures balances={balances} selectedDue={due} selectedCount={current?.count ?? 0} />

      <TabBar tabs={ONLINE_TABS} current={tab} onChoose={chooseTab} />

      <div class="toolbar online-actions">
        <label class="check">
          <input
            type="checkbox"
            checked={everything}
            disabled={choosable.length === 0}
            onChange={() => setSelected(everything ? [] : choosable)}
          />
          {` تحديد الكل (${choosable.length})`}
        </label>
        <button
          type="button"
          class="btn btn-primary"
          disabled={choosable.length === 0 || current === null}
          onClick={() => current && setSettling({ ids: selected, preview: current })}
        >
          <Icon name={due < 0 ? 'undo' : 'wallet'} />
          {action}
          <strong dir="ltr">{formatMoney(Math.abs(due))}</strong>
        </button>
      </div>

      <OnlineOrdersTable rows={rows} loading={loading} selected={selected} onToggle={(id) => setSelected((s) => toggleId(s, id))} />

      {settling && (
        <SettleDialog
          ids={settling.ids}
          preview={settling.preview}
          onClose={() => setSettling(null)}
          onSettled={() => setSelected([])}
        />
      )}
    </div>
  );
}
