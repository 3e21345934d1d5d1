import { call } from '../../bridge';
import type { SupplierRow } from '../../bridge/commands';
import { AccountEditDialog } from '../../components/AccountEditDialog';
import { supplierFormOf, supplierInputOf } from './supplierForm';

/** A new supplier when `supplier` is null. */
export function SupplierEditDialog({ supplier, onClose }: { supplier: SupplierRow | null; onClose: () => void }) {
  return (
    <AccountEditDialog
      title={supplier ? 'تعديل المورد' : 'مورد جديد'}
      initial={() => supplierFormOf(supplier)}
      save={(form) => call('saveSupplier', supplierInputOf(form, supplier?.id ?? null))}
      onClose={onClose}
    />
  );
}
