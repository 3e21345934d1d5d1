import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { SupplierRow } from '../../bridge/commands';
import { AccountSortSelect } from '../../components/AccountSortSelect';
import { accountStats } from '../../components/accounts';
import { AccountsTable } from '../../components/AccountsTable';
import { ExportDialog, type ExportColumn } from '../../components/ExportDialog';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { Stat } from '../../components/Stat';
import { useAccountSort } from '../../components/useAccountSort';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { actorCan } from '../../state/app';
import { openScreen } from '../../state/screens';
import { nextStockTab } from '../stock/stockTab';
import { SupplierDialog } from './SupplierDialog';
import { SupplierEditDialog } from './SupplierEditDialog';
import '../../components/lists.css';
import '../products/products.css';
import './suppliers.css';

/** `undefined`: no dialog; null: a new supplier. */
type Editing = SupplierRow | null | undefined;

function receiveGoods(): void {
  nextStockTab.value = 'receiving';
  openScreen('stock');
}

const EXPORT_COLUMNS: ExportColumn[] = [
  { key: 'name', header: 'الاسم' },
  { key: 'phone', header: 'الهاتف' },
  { key: 'balance', header: 'ديوننا له', numeric: true },
  { key: 'note', header: 'ملاحظة' },
  { key: 'createdAt', header: 'تاريخ الإضافة' },
];

export function SuppliersScreen() {
  const [search, setSearch] = useState('');
  const [sort, setSort] = useAccountSort('suppliers');
  const [exporting, setExporting] = useState(false);
  const [editing, setEditing] = useState<Editing>(undefined);
  const [openId, setOpenId] = useState<string | null>(null);
  const [rows, loading] = useLoad(() => call('listSuppliers', { search, sort }), [search, sort], []);
  const stats = accountStats(rows);
  // The dialog follows the list, which is read again after a payment.
  const open = openId ? rows.find((r) => r.id === openId) : undefined;

  return (
    <div class="page page-wide">
      <header class="page-head">
        <h1 class="page-title">الموردون</h1>
        <button type="button" class="btn btn-ghost" onClick={() => setExporting(true)}>
          <Icon name="download" />
          تصدير
        </button>
        <button type="button" class="btn btn-primary" onClick={() => setEditing(null)}>
          <Icon name="plus" />
          مورد جديد
        </button>
      </header>
      <div class="toolbar">
        <SearchBox placeholder="بحث" value={search} onInput={setSearch} />
        <AccountSortSelect value={sort} onChange={setSort} />
      </div>
      <div class="stat-grid">
        <Stat label="الموردون" value={stats.count} />
        <Stat label="ديون علينا للموردين" value={formatMoney(stats.debt)} />
        <div class="stat">
          <span class="stat-label">لاستلام بضاعة</span>
          <button
            type="button"
            class="btn btn-secondary btn-sm"
            disabled={!actorCan('stock') || !actorCan('purchases')}
            onClick={receiveGoods}
          >
            المخزون ← استلام بضاعة
          </button>
        </div>
      </div>
      <AccountsTable
        rows={rows}
        loading={loading}
        className="suppliers-table"
        balanceTitle="المستحق"
        balanceTone="red"
        emptyText="لا يوجد موردون"
        onOpen={(s) => setOpenId(s.id)}
        onEdit={setEditing}
      />
      {editing !== undefined && <SupplierEditDialog supplier={editing} onClose={() => setEditing(undefined)} />}
      {open && <SupplierDialog supplier={open} onClose={() => setOpenId(null)} />}
      {exporting && (
        <ExportDialog
          title="الموردون"
          fileStem="suppliers"
          load={() => call('exportSuppliers', {})}
          columns={() => EXPORT_COLUMNS}
          onClose={() => setExporting(false)}
        />
      )}
    </div>
  );
}
