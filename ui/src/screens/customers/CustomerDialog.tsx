import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { AccountDebt } from '../../components/AccountDebt';
import { AccountLedger } from '../../components/AccountLedger';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { paymentMethodLabel } from '../../format';
import { ledgerKindLabel } from './customerForm';

/** A customer's debt, a payment towards it and the ledger that explains it. */
export function CustomerDialog({ customer, onClose }: { customer: CustomerRow; onClose: () => void }) {
  const [row] = useLoad(() => call('getCustomer', { id: customer.id }), [customer.id], customer);
  const [ledger, loading] = useLoad(() => call('customerLedger', { customerId: customer.id }), [customer.id], []);
  const current = row ?? customer;

  return (
    <Modal title={<bdi>{current.name}</bdi>} label={current.name} onClose={onClose} wide>
      <AccountDebt
        label="الدين الحالي"
        balance={current.balance}
        amountLabel="مبلغ التسديد"
        button="تسجيل تسديد"
        doneMessage="تم تسجيل التسديد"
        pay={(amount, method) => call('recordCustomerPayment', { customerId: customer.id, amount, method })}
      />
      <AccountLedger
        rows={ledger}
        operation={(r) => ledgerKindLabel(r.kind)}
        method={(r) => (r.method ? paymentMethodLabel(r.method) : '—')}
        empty={{ text: 'لا توجد عمليات', loading }}
      />
    </Modal>
  );
}
