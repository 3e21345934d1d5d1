import { useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { AttachmentRow, CashBookEntry } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { compressImage, formatKb, pickImageFile } from '../../images';
import { actorCan } from '../../state/app';
import { withApproval } from '../../state/approval';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { KIND_LABELS, sourceLabel } from './cashBookModel';

const photoUrl = (a: AttachmentRow) => `data:${a.mime};base64,${a.data}`;

/** A cash move or expense of the book: its proofs, a new proof, and its correction. */
export function CashBookEntryDialog({ entry, onClose }: { entry: CashBookEntry; onClose: () => void }) {
  const refType = entry.refType as 'cash_move' | 'expense';
  const [proofs] = useLoad(() => call('listAttachments', { refType, refId: entry.refId }), [entry.refId], [] as AttachmentRow[]);
  const [shown, setShown] = useState<AttachmentRow | null>(null);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const correctable = actorCan('cash_moves') && !entry.reversed && !entry.reversalOf;
  const amount = entry.cashIn !== 0 ? entry.cashIn : entry.cashOut;
  const details = [formatDateTime(entry.at), entry.category, sourceLabel(entry.source), entry.user].join(' · ');

  const addProof = async () => {
    if (busy) return;
    const file = await pickImageFile();
    if (!file) return;
    setBusy(true);
    try {
      const photo = await compressImage(file);
      await withApproval(
        refType === 'expense' ? 'expenses' : 'cash_moves',
        'addAttachment',
        { refType, refId: entry.refId, dataUrl: photo.dataUrl, width: photo.width, height: photo.height },
        `تمت إضافة الإثبات (${formatKb(photo.bytes)})`,
      );
    } catch (e) {
      toast(errorMessage(e) || 'صورة غير صالحة', 'error', ERROR_TOAST_MS);
    } finally {
      setBusy(false);
    }
  };

  const correct = async () => {
    if (busy || !reason.trim()) return;
    setBusy(true);
    try {
      const id = await withApproval(
        'cash_moves',
        'reverseCashEntry',
        { entryType: refType, entryId: entry.refId, reason },
        'تم تسجيل حركة التصحيح',
      );
      if (id !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal title={`${KIND_LABELS[entry.kind]} — ${formatMoney(amount)}`} onClose={onClose}>
      <div class="form cash-book-entry">
        <p class="b">{entry.label}</p>
        <p class="muted">{details}</p>
        <div class="proof-list">
          {proofs.length === 0 && <p class="muted">لا يوجد إثبات بعد.</p>}
          {proofs.map((a) => (
            <button key={a.id} type="button" class="proof-thumb" onClick={() => setShown(a)}>
              <img src={photoUrl(a)} alt="" width={72} height={72} />
              <span class="num" dir="ltr">
                {formatKb(a.bytes)}
                {a.source === 'whatsapp' ? ' · 📱' : ''}
              </span>
            </button>
          ))}
        </div>
        <button type="button" class="btn btn-ghost" disabled={busy} onClick={() => void addProof()}>
          <Icon name="upload" />
          إضافة صورة إثبات
        </button>
        {correctable && (
          <div class="cash-book-correction">
            <span>تصحيح الحركة (تُسجَّل حركة معاكسة، والأصل يبقى ظاهراً)</span>
            <input
              type="text"
              placeholder="سبب التصحيح"
              aria-label="سبب التصحيح"
              value={reason}
              onInput={(e) => setReason((e.currentTarget as HTMLInputElement).value)}
            />
            <button type="button" class="btn btn-danger" disabled={busy || !reason.trim()} onClick={() => void correct()}>
              تصحيح
            </button>
          </div>
        )}
      </div>
      {shown && (
        <Modal title="الإثبات" onClose={() => setShown(null)} wide>
          <img class="proof-full" src={photoUrl(shown)} alt="الإثبات" />
        </Modal>
      )}
    </Modal>
  );
}
