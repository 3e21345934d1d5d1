import { useState } from 'preact/hooks';
import type { DirectPaymentMethod } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { ProofPhotoField } from '../../components/ProofPhotoField';
import { parseAmount } from '../../format';
import type { ShrunkImage } from '../../images';
import { withApproval } from '../../state/approval';
import { EXPENSE_METHODS, type ExpenseForm } from './cashForms';
import { kickDrawer } from './kickDrawer';
import { proofOf } from './proof';

export function ExpenseDialog({ categories, onClose }: { categories: string[]; onClose: () => void }) {
  const [form, setForm] = useState<ExpenseForm>({ category: categories[0] ?? '', amount: '', method: 'cash', note: '' });
  const [photo, setPhoto] = useState<ShrunkImage | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (key: keyof ExpenseForm) => (e: Event) =>
    setForm((f) => ({ ...f, [key]: (e.currentTarget as HTMLInputElement).value }));

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const id = await withApproval(
        'expenses',
        'recordExpense',
        {
          category: form.category,
          amount: parseAmount(form.amount),
          method: form.method,
          note: form.note.trim() || null,
          proof: proofOf(photo),
        },
        'تم تسجيل المصروف',
      );
      if (id === undefined) return;
      onClose();
      if (form.method === 'cash') kickDrawer();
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
    <Modal title="مصروف جديد" onClose={onClose} footer={footer}>
      <div class="form">
        <label class="field">
          <span>الفئة</span>
          <select value={form.category} onChange={set('category')}>
            {categories.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>المبلغ</span>
          <input type="text" inputMode="decimal" class="num-input" placeholder="0,00" value={form.amount} onInput={set('amount')} />
        </label>
        <label class="field">
          <span>الطريقة</span>
          <select
            value={form.method}
            onChange={(e) => setForm((f) => ({ ...f, method: (e.currentTarget as HTMLSelectElement).value as DirectPaymentMethod }))}
          >
            {EXPENSE_METHODS.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" value={form.note} onInput={set('note')} />
        </label>
        <ProofPhotoField label="صورة الوصل (اختياري)" changeLabel="تغيير صورة الوصل" photo={photo} onChange={setPhoto} />
      </div>
    </Modal>
  );
}
