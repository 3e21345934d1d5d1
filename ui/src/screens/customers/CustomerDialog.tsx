import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { PaymentRow } from '../../components/PaymentRow';
import { useLoad } from '../../components/useLoad';
import { amountInputText, formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { CustomerLedger } from './CustomerLedger';

/** A customer's debt, a payment towards it and the ledger that explains it. */
export function CustomerDialog({ customer, onClose }: { customer: CustomerRow; onClose: () => void }) {
  const [row] = useLoad(() => call('getCustomer', { id: customer.id }), [customer.id], customer);
  const [ledger, loading] = useLoad(() => call('customerLedger', { customerId: customer.id }), [customer.id], []);
  const current = row ?? customer;

  return (
    <Modal title={<bdi>{current.name}</bdi>} label={current.name} onClose={onClose} wide>
      <div class="account-debt">
        <div class="stat">
          <span class="stat-label">الدين الحالي</span>
          <span class={current.balance > 0 ? 'stat-value tone-red' : 'stat-value'} dir="ltr">
            {formatMoney(current.balance)}
          </span>
        </div>
        {current.balance > 0 && (
          <PaymentRow
            amountLabel="مبلغ التسديد"
            placeholder={amountInputText(current.balance)}
            button="تسجيل تسديد"
            onPay={async (amount, method) =>
              (await runActionAsync(
                () => call('recordCustomerPayment', { customerId: customer.id, amount, method }),
                'تم تسجيل التسديد',
              )) !== undefined
            }
          />
        )}
      </div>
      <CustomerLedger rows={ledger} loading={loading} />
    </Modal>
  );
}
