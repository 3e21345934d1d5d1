import { useState } from 'preact/hooks';
import type { CashMoveKind } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { ProofPhotoField } from '../../components/ProofPhotoField';
import { parseAmount } from '../../format';
import type { ShrunkImage } from '../../images';
import { withApproval } from '../../state/approval';
import { CASH_MOVE_TITLES, type CashMoveForm } from './cashForms';
import { kickDrawer } from './kickDrawer';
import { proofOf } from './proof';

interface CashMoveDialogProps {
  kind: CashMoveKind;
  /** The kind's categories, in the order offered. */
  categories: string[];
  onClose: () => void;
}

export function CashMoveDialog({ kind, categories, onClose }: CashMoveDialogProps) {
  const [form, setForm] = useState<CashMoveForm>({ amount: '', category: categories[0] ?? '', reason: '' });
  const [photo, setPhoto] = useState<ShrunkImage | null>(null);
  const [busy, setBusy] = useState(false);
  const set = (key: keyof CashMoveForm) => (e: Event) =>
    setForm((f) => ({ ...f, [key]: (e.currentTarget as HTMLInputElement).value }));

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const id = await withApproval(
        'cash_moves',
        'recordCashMove',
        {
          kind,
          amount: parseAmount(form.amount),
          reason: form.reason,
          category: form.category || null,
          proof: proofOf(photo),
        },
        'تم التسجيل في دفتر الصندوق',
      );
      if (id === undefined) return;
      onClose();
      kickDrawer();
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void save()}>
      <Icon name="check" />
      تسجيل
    </button>
  );

  return (
    <Modal title={CASH_MOVE_TITLES[kind]} onClose={onClose} footer={footer}>
      <div class="form">
        <label class="field">
          <span>المبلغ</span>
          <input type="text" inputMode="decimal" class="num-input" placeholder="0,00" value={form.amount} onInput={set('amount')} />
        </label>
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
          <span>البيان</span>
          <input type="text" placeholder="فكة، إيداع في البنك…" value={form.reason} onInput={set('reason')} />
        </label>
        <ProofPhotoField label="صورة إثبات (اختياري)" changeLabel="تغيير صورة الإثبات" photo={photo} onChange={setPhoto} />
      </div>
    </Modal>
  );
}
