import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerRow, CustomerSort } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { CustomerDialog } from './CustomerDialog';
import { CustomerEditDialog } from './CustomerEditDialog';
import { CUSTOMER_SORTS, customerStats } from './customerForm';
import { CustomersTable } from './CustomersTable';
import { useCustomerSort } from './useCustomerSort';
import '../../components/lists.css';
import '../products/products.css';
import './customers.css';

/** `undefined`: no dialog; null: a new customer. */
type Editing = CustomerRow | null | undefined;

function Stat({ label, value }: { label: string; value: string | number }) {
  return (
    <div class="stat">
      <span class="stat-label">{label}</span>
      <span class="stat-value" dir="ltr">
        {value}
      </span>
    </div>
  );
}

export function CustomersScreen() {
  const [search, setSearch] = useState('');
  const [debtorsOnly, setDebtorsOnly] = useState(false);
  const [sort, setSort] = useCustomerSort();
  const [editing, setEditing] = useState<Editing>(undefined);
  const [open, setOpen] = useState<CustomerRow | null>(null);
  const [rows, loading] = useLoad(
    () => call('listCustomers', { search, debtorsOnly, sort }),
    [search, debtorsOnly, sort],
    [],
  );
  const stats = customerStats(rows);

  return (
    <div class="page page-wide">
      <header class="page-head">
        <h1 class="page-title">الزبناء</h1>
        <button type="button" class="btn btn-primary" onClick={() => setEditing(null)}>
          <Icon name="plus" />
          زبون جديد
        </button>
      </header>
      <div class="toolbar">
        <SearchBox placeholder="بحث بالاسم أو الهاتف" value={search} onInput={setSearch} />
        <select
          class="toolbar-select"
          aria-label="الترتيب"
          value={sort}
          onChange={(e) => setSort((e.currentTarget as HTMLSelectElement).value as CustomerSort)}
        >
          {CUSTOMER_SORTS.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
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
      <CustomersTable rows={rows} loading={loading} onOpen={setOpen} onEdit={setEditing} />
      {editing !== undefined && <CustomerEditDialog customer={editing} onClose={() => setEditing(undefined)} />}
      {open && <CustomerDialog customer={open} onClose={() => setOpen(null)} />}
    </div>
  );
}
