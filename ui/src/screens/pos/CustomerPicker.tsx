import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { useFocusOnOpen } from '../../components/useFocusOnOpen';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { dialogs } from './posDialogs';
import { pos } from './posState';

export const CUSTOMERS_SHOWN = 30;

export function CustomerPicker() {
  const [search, setSearch] = useState('');
  const searchField = useFocusOnOpen<HTMLInputElement>();
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [busy, setBusy] = useState(false);
  const [rows] = useLoad(
    () => call('listCustomers', { search: search.trim() || null, sort: 'balance' }).then((list) => list.slice(0, CUSTOMERS_SHOWN)),
    [search],
    [] as CustomerRow[],
  );
  const chosen = pos.customer.value;
  const close = () => (dialogs.customer.value = false);

  const choose = (c: Pick<CustomerRow, 'id' | 'name' | 'phone' | 'balance'>) => {
    pos.customer.value = { id: c.id, name: c.name, phone: c.phone, balance: c.balance };
    close();
  };

  const addAndChoose = async () => {
    if (busy || !name.trim()) return;
    setBusy(true);
    const id = await runActionAsync(() => call('saveCustomer', { name: name.trim(), phone: phone.trim() || null }));
    setBusy(false);
    if (id === undefined) return;
    const saved = await call('getCustomer', { id }).catch(() => null);
    choose(saved ?? { id, name: name.trim(), phone: phone.trim() || null, balance: 0 });
  };

  return (
    <Modal title="اختيار الزبون" onClose={close}>
      <div class="form">
        <label class="search-box customer-search">
          <Icon name="search" />
          <input
            type="text"
            ref={searchField}
            placeholder="بحث بالاسم أو الهاتف"
            aria-label="بحث بالاسم أو الهاتف"
            value={search}
            onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        {chosen && (
          <button
            type="button"
            class="btn btn-ghost"
            onClick={() => {
              pos.customer.value = null;
              close();
            }}
          >
            بدون زبون
          </button>
        )}
        <ul class="choice-list">
          {rows.map((c) => (
            <li key={c.id}>
              <button type="button" class={chosen?.id === c.id ? 'choice is-chosen' : 'choice'} onClick={() => choose(c)}>
                <bdi class="choice-name">{c.name}</bdi>
                {c.phone && (
                  <span class="choice-sub" dir="ltr">
                    {c.phone}
                  </span>
                )}
                {c.balance > 0 && (
                  <span class="badge badge-amber badge-sm" dir="ltr">
                    {formatMoney(c.balance)}
                  </span>
                )}
              </button>
            </li>
          ))}
        </ul>
        <div class="add-customer">
          <label class="field">
            <span>زبون جديد: الاسم</span>
            <input type="text" value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
          </label>
          <label class="field">
            <span>الهاتف</span>
            <input
              type="text"
              inputMode="tel"
              dir="ltr"
              data-osk="tel"
              value={phone}
              onInput={(e) => setPhone((e.currentTarget as HTMLInputElement).value)}
            />
          </label>
          <button type="button" class="btn btn-secondary" disabled={busy || !name.trim()} onClick={() => void addAndChoose()}>
            <Icon name="plus" />
            إضافة واختيار
          </button>
        </div>
      </div>
    </Modal>
  );
}
