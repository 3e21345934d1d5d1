import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { AccountSortSelect } from '../../components/AccountSortSelect';
import { accountStats } from '../../components/accounts';
import { AccountsTable, type AccountColumn } from '../../components/AccountsTable';
import { ExportDialog, type ExportColumn } from '../../components/ExportDialog';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { Stat } from '../../components/Stat';
import { useAccountSort } from '../../components/useAccountSort';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { CustomerDialog } from './CustomerDialog';
import { CustomerEditDialog } from './CustomerEditDialog';
import { creditLimitText } from './customerForm';
import '../../components/lists.css';
import '../products/products.css';
import './customers.css';

/** `undefined`: no dialog; null: a new customer. */
type Editing = CustomerRow | null | undefined;

const LIMIT_COLUMN: AccountColumn<CustomerRow> = {
  title: 'السقف',
  cell: (c) => (
    <td class="num">
      <span dir={c.credit_limit > 0 ? 'ltr' : undefined}>{creditLimitText(c.credit_limit)}</span>
    </td>
  ),
};

const EXPORT_COLUMNS: ExportColumn[] = [
  { key: 'name', header: 'الاسم' },
  { key: 'phone', header: 'الهاتف' },
  { key: 'balance', header: 'الدين', numeric: true },
  { key: 'creditLimit', header: 'سقف الكريدي', numeric: true },
  { key: 'note', header: 'ملاحظة' },
  { key: 'createdAt', header: 'تاريخ الإضافة' },
];

export function CustomersScreen() {
  const [search, setSearch] = useState('');
  const [debtorsOnly, setDebtorsOnly] = useState(false);
  const [sort, setSort] = useAccountSort('customers');
  const [exporting, setExporting] = useState(false);
  const [editing, setEditing] = useState<Editing>(undefined);
  const [open, setOpen] = useState<CustomerRow | null>(null);
  const [rows, loading] = useLoad(
    () => call('listCustomers', { search, debtorsOnly, sort }),
    [search, debtorsOnly, sort],
    [],
  );
  const stats = accountStats(rows);

  return (
    <div class="page page-wide">
      <header class="page-head">
        <h1 class="page-title">الزبناء</h1>
        <button type="button" class="btn btn-ghost" onClick={() => setExporting(true)}>
          <Icon name="download" />
          تصدير
        </button>
        <button type="button" class="btn btn-primary" onClick={() => setEditing(null)}>
          <Icon name="plus" />
          زبون جديد
        </button>
      </header>
      <div class="toolbar">
        <SearchBox placeholder="بحث بالاسم أو الهاتف" value={search} onInput={setSearch} />
        <AccountSortSelect value={sort} onChange={setSort} />
        <label class="check">
          <input
            type="checkbox"
            checked={debtorsOnly}
            onChange={(e) => setDebtorsOnly((e.currentTarget as HTMLInputElement).checked)}
          />
          المدينون فقط
        </label>
      </div>
      <div class="stat-grid">
        <Stat label="عدد الزبناء" value={stats.count} />
        <Stat label="مجموع الديون (الكريدي)" value={formatMoney(stats.debt)} />
        <Stat label="زبناء مدينون" value={stats.debtors} />
      </div>
      <AccountsTable
        rows={rows}
        loading={loading}
        className="customers-table"
        balanceTitle="الدين"
        balanceTone="amber"
        emptyText="لا يوجد زبناء"
        extraColumns={[LIMIT_COLUMN]}
        onOpen={setOpen}
        onEdit={setEditing}
      />
      {editing !== undefined && <CustomerEditDialog customer={editing} onClose={() => setEditing(undefined)} />}
      {open && <CustomerDialog customer={open} onClose={() => setOpen(null)} />}
      {exporting && (
        <ExportDialog
          title="الزبناء"
          fileStem="customers"
          load={() => call('exportCustomers', {})}
          columns={() => EXPORT_COLUMNS}
          onClose={() => setExporting(false)}
        />
      )}
    </div>
  );
}
