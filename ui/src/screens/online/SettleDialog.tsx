import { useEffect, useState } from 'preact/hooks';
import { call, errorMessage, type OnlineSettlementPreview, type OnlineSettleMethod } from '../../bridge';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { amountInputText, formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { kickDrawer } from '../cash/kickDrawer';
import { defaultSettleMethod, SETTLE_TEXTS, settleKind, settleRequest } from './onlineModel';

const METHODS: readonly { id: OnlineSettleMethod; label: string }[] = [
  { id: 'cash', label: ' نقداً (الصندوق)' },
  { id: 'transfer', label: ' تحويل بنكي' },
];

interface SettleDialogProps {
  ids: readonly string[];
  /** The core's figures for these orders, as the screen last read them. */
  preview: OnlineSettlementPreview;
  onClose: () => void;
  onSettled: () => void;
}

/** Money received from the delivery company, or paid back to it, for the selected orders. */
export function SettleDialog({ ids, preview, onClose, onSettled }: SettleDialogProps) {
  const { due } = preview;
  const texts = SETTLE_TEXTS[settleKind(due)];
  const [method, setMethod] = useState<OnlineSettleMethod>(() => defaultSettleMethod(preview.sessionOpen));
  const [receivedText, setReceivedText] = useState(() => (due > 0 ? amountInputText(due) : ''));
  /** The core's reading of the amount typed: its fee, or why it would refuse it. */
  const [check, setCheck] = useState<OnlineSettlementPreview | { refused: string } | null>(preview);
  const [busy, setBusy] = useState(false);
  const request = settleRequest(ids, method, due, receivedText);

  useEffect(() => {
    if (due <= 0) return;
    if (request?.received === undefined) {
      setCheck(null);
      return;
    }
    let current = true;
    call('previewOnlineSettlement', { ids: [...ids], received: request.received })
      .then((p) => current && setCheck(p))
      .catch((e) => current && setCheck({ refused: errorMessage(e) }));
    return () => {
      current = false;
    };
  }, [receivedText]);

  const refused = check !== null && 'refused' in check ? check.refused : null;
  const figures = check !== null && 'fee' in check ? check : null;
  const sessionOpen = figures?.sessionOpen ?? preview.sessionOpen;
  const needsSession = method === 'cash' && !sessionOpen;

  const confirm = async () => {
    if (busy || !request) return;
    setBusy(true);
    let done;
    try {
      done = await runActionAsync(() => call('settleOnlineOrders', request), texts.done);
    } finally {
      setBusy(false);
    }
    if (done === undefined) return;
    onSettled();
    onClose();
    if (method === 'cash') kickDrawer();
  };

  const footer = (
    <>
      <button type="button" class="btn btn-secondary" onClick={onClose}>
        إلغاء
      </button>
      <button
        type="button"
        class="btn btn-primary"
        disabled={busy || !request || refused !== null || needsSession}
        onClick={() => void confirm()}
      >
        <Icon name="check" />
        {' تأكيد'}
      </button>
    </>
  );

  return (
    <Modal title={texts.title} onClose={onClose} footer={footer}>
      <div class="form">
        <dl class="settle-figures">
          <div>
            <dt>عدد الطلبات</dt>
            <dd>{preview.count}</dd>
          </div>
          <div>
            <dt>المستحق</dt>
            <dd class={due < 0 ? 'tone-red' : undefined} dir="ltr">
              {formatMoney(due)}
            </dd>
          </div>
        </dl>
        <div class="settle-methods">
          {METHODS.map((m) => (
            <label class="check" key={m.id}>
              <input type="radio" name="settle_method" checked={method === m.id} onChange={() => setMethod(m.id)} />
              {m.label}
            </label>
          ))}
        </div>
        {due > 0 && (
          <label class="field">
            <span>المبلغ المستلم فعلاً</span>
            <input
              type="text"
              inputMode="decimal"
              class="num-input"
              data-osk="decimal"
              placeholder="0,00"
              value={receivedText}
              onInput={(e) => setReceivedText((e.currentTarget as HTMLInputElement).value)}
            />
          </label>
        )}
        {due > 0 && figures !== null && figures.fee > 0 && (
          <p class="note settle-fee">{`الفرق ${formatMoney(figures.fee)} يسجل مصروفاً «نقل» (عمولة شركة التوصيل).`}</p>
        )}
        {refused && (
          <p class="form-error" role="alert">
            {refused}
          </p>
        )}
        {needsSession && (
          <p class="form-error" role="alert">
            افتح الصندوق أولاً.
          </p>
        )}
      </div>
    </Modal>
  );
}
