import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { AccountEditDialog, type AccountFormField } from '../../components/AccountEditDialog';
import { customerFormOf, customerInputOf, type CustomerForm } from './customerForm';

const LIMIT_FIELD: AccountFormField<CustomerForm> = {
  key: 'limit',
  label: 'سقف الكريدي (0 = بدون سقف)',
  inputMode: 'decimal',
  className: 'num-input',
  placeholder: '0',
};

/** A new customer when `customer` is null. */
export function CustomerEditDialog({ customer, onClose }: { customer: CustomerRow | null; onClose: () => void }) {
  return (
    <AccountEditDialog
      title={customer ? 'تعديل الزبون' : 'زبون جديد'}
      initial={() => customerFormOf(customer)}
      extraFields={[LIMIT_FIELD]}
      save={(form) => call('saveCustomer', customerInputOf(form, customer?.id ?? null))}
      onClose={onClose}
    />
  );
}
