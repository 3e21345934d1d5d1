import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerRow, DirectPaymentMethod } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { amountInputText, formatMoney, parseAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { CustomerLedger } from './CustomerLedger';
import { PAYMENT_METHODS } from './customerForm';

/** A customer's debt, a payment towards it and the ledger that explains it. */
export function CustomerDialog({ customer, onClose }: { customer: CustomerRow; onClose: () => void }) {
  const [row] = useLoad(() => call('getCustomer', { id: customer.id }), [customer.id], customer);
  const [ledger, loading] = useLoad(() => call('customerLedger', { customerId: customer.id }), [customer.id], []);
  const [amount, setAmount] = useState('');
  const [method, setMethod] = useState<DirectPaymentMethod>('cash');
  const [busy, setBusy] = useState(false);
  const current = row ?? customer;

  const pay = async () => {
    if (busy || amount.trim() === '') return;
    setBusy(true);
    try {
      const done = await runActionAsync(
        () => call('recordCustomerPayment', { customerId: customer.id, amount: parseAmount(amount), method }),
        'تم تسجيل التسديد',
      );
      if (done !== undefined) setAmount('');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal title={<bdi>{current.name}</bdi>} label={current.name} onClose={onClose} wide>
      <div class="customer-debt">
        <div class="stat">
          <span class="stat-label">الدين الحالي</span>
          <span class={current.balance > 0 ? 'stat-value tone-red' : 'stat-value'} dir="ltr">
            {formatMoney(current.balance)}
          </span>
        </div>
        {current.balance > 0 && (
          <div class="payment-row">
            <input
              type="text"
              inputMode="decimal"
              class="num-input"
              aria-label="مبلغ التسديد"
              placeholder={amountInputText(current.balance)}
              value={amount}
              onInput={(e) => setAmount((e.currentTarget as HTMLInputElement).value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') void pay();
              }}
            />
            <select
              aria-label="الطريقة"
              value={method}
              onChange={(e) => setMethod((e.currentTarget as HTMLSelectElement).value as DirectPaymentMethod)}
            >
              {PAYMENT_METHODS.map((m) => (
                <option key={m.value} value={m.value}>
                  {m.label}
                </option>
              ))}
            </select>
            <button type="button" class="btn btn-primary" disabled={busy || amount.trim() === ''} onClick={() => void pay()}>
              <Icon name="wallet" />
              تسجيل تسديد
            </button>
          </div>
        )}
      </div>
      <CustomerLedger rows={ledger} loading={loading} />
    </Modal>
  );
}
