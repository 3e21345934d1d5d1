import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { SupplierRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { runActionAsync } from '../../state/actions';
import { supplierFormOf, supplierInputOf, type SupplierForm } from './supplierForm';

/** A new supplier when `supplier` is null. */
export function SupplierEditDialog({ supplier, onClose }: { supplier: SupplierRow | null; onClose: () => void }) {
  const [form, setForm] = useState<SupplierForm>(() => supplierFormOf(supplier));
  const [busy, setBusy] = useState(false);
  const field = (key: keyof SupplierForm) => ({
    value: form[key],
    onInput: (e: Event) => setForm((f) => ({ ...f, [key]: (e.currentTarget as HTMLInputElement).value })),
  });

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const id = await runActionAsync(() => call('saveSupplier', supplierInputOf(form, supplier?.id ?? null)), 'تم الحفظ');
      if (id !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void save()}>
      <Icon name="check" />
      حفظ
    </button>
  );

  return (
    <Modal title={supplier ? 'تعديل المورد' : 'مورد جديد'} onClose={onClose} footer={footer}>
      <div class="form">
        <label class="field">
          <span>الاسم</span>
          <input type="text" {...field('name')} />
        </label>
        <label class="field">
          <span>الهاتف</span>
          <input type="text" inputMode="tel" class="code-input" {...field('phone')} />
        </label>
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" {...field('note')} />
        </label>
      </div>
    </Modal>
  );
}
