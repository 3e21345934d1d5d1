import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { SessionSummary, SessionSummaryView } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { formatMoney, parseAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { toast } from '../../state/toasts';
import { differenceTone, differenceWord } from './cashForms';

interface CloseSessionDialogProps {
  /** The open session's summary; blind for a cashier, who is never shown what the drawer should hold. */
  summary: SessionSummaryView;
  onClose: () => void;
  /** The session was closed; the full report for users who see the figures. */
  onClosed: (report: SessionSummary | null) => void;
}

export function CloseSessionDialog({ summary, onClose, onClosed }: CloseSessionDialogProps) {
  const [counted, setCounted] = useState('');
  const [note, setNote] = useState('');
  const [busy, setBusy] = useState(false);
  const typed = counted.trim() !== '';
  const difference = summary.blind ? null : parseAmount(counted) - summary.expectedCash;

  const close = async () => {
    if (busy || !typed) return;
    setBusy(true);
    try {
      const report = await runActionAsync(
        () => call('closeSession', { countedCash: parseAmount(counted), note: note.trim() || null }),
        'تم إغلاق الصندوق',
      );
      if (report === undefined) return;
      if (report.blind) {
        toast('تم الإغلاق. تقرير Z متاح للمسير والمالك.');
        onClosed(null);
      } else {
        onClosed(report);
      }
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <button type="button" class="btn btn-primary" disabled={busy || !typed} onClick={() => void close()}>
      <Icon name="printer" />
      إغلاق وطباعة Z
    </button>
  );

  return (
    <Modal title="إغلاق الصندوق" onClose={onClose} footer={footer}>
      <div class="form">
        <p class="note">عدّ النقود الموجودة في الدرج وأدخل المبلغ. سيُطبع تقرير Z تلقائياً.</p>
        <label class="field">
          <span>المبلغ المعدود</span>
          <input
            type="text"
            inputMode="decimal"
            class="num-input"
            placeholder="0,00"
            value={counted}
            onInput={(e) => setCounted((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        {difference !== null && typed && (
          <p class={`close-difference tone-${differenceTone(difference)}`} role="status">
            الفرق: <span dir="ltr">{formatMoney(difference)}</span> {differenceWord(difference)}
          </p>
        )}
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" value={note} onInput={(e) => setNote((e.currentTarget as HTMLInputElement).value)} />
        </label>
      </div>
    </Modal>
  );
}
