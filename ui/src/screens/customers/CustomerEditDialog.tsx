import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { runActionAsync } from '../../state/actions';
import { customerFormOf, customerInputOf, type CustomerForm } from './customerForm';

/** A new customer when `customer` is null. */
export function CustomerEditDialog({ customer, onClose }: { customer: CustomerRow | null; onClose: () => void }) {
  const [form, setForm] = useState<CustomerForm>(() => customerFormOf(customer));
  const [busy, setBusy] = useState(false);
  const field = (key: keyof CustomerForm) => ({
    value: form[key],
    onInput: (e: Event) => setForm((f) => ({ ...f, [key]: (e.currentTarget as HTMLInputElement).value })),
  });

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const id = await runActionAsync(() => call('saveCustomer', customerInputOf(form, customer?.id ?? null)), 'تم الحفظ');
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
    <Modal title={customer ? 'تعديل الزبون' : 'زبون جديد'} onClose={onClose} footer={footer}>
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
          <span>سقف الكريدي (0 = بدون سقف)</span>
          <input type="text" inputMode="decimal" class="num-input" placeholder="0" {...field('limit')} />
        </label>
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" {...field('note')} />
        </label>
      </div>
    </Modal>
  );
}
