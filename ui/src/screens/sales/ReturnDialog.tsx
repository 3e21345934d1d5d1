import { useEffect, useState } from 'preact/hooks';
import { autoOpenDrawer, call, errorMessage } from '../../bridge';
import type { PostedReturn, ReturnRequest, SaleDetail, SaleMethod } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { withApproval } from '../../state/approval';
import { toast } from '../../state/toasts';
import { defaultRefundMethod, REFUND_METHOD_LABELS, refundMethods, typedReturnQty } from './salesModel';

export const RETURN_OK = 'تم تسجيل الإرجاع';

interface ReturnDialogProps {
  detail: SaleDetail;
  /** The user may refund without a manager's PIN. */
  direct: boolean;
  onClose: () => void;
}

export function ReturnDialog({ detail, direct, onClose }: ReturnDialogProps) {
  const { sale, lines } = detail;
  const [qtys, setQtys] = useState<Record<string, string>>(() => Object.fromEntries(lines.map((l) => [l.id, '0'])));
  const [method, setMethod] = useState<SaleMethod>(() => defaultRefundMethod(detail));
  const [reason, setReason] = useState('');
  const [restock, setRestock] = useState(true);
  const [busy, setBusy] = useState(false);
  /** The core's price of the return as it stands: the amount, or why it would be refused. */
  const [quote, setQuote] = useState<{ total: number } | { refused: string } | null>(null);

  const request: ReturnRequest = {
    saleId: sale.id,
    lines: lines.map((l) => ({ saleLineId: l.id, qty: typedReturnQty(qtys[l.id] ?? '') })),
    method,
    restock,
    reason: reason.trim() || null,
  };

  const quantities = JSON.stringify(request.lines);
  useEffect(() => {
    let current = true;
    call('priceReturn', request)
      .then((priced) => current && setQuote({ total: priced.total }))
      .catch((e) => current && setQuote({ refused: errorMessage(e) }));
    return () => {
      current = false;
    };
  }, [quantities]);

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    let done: PostedReturn | undefined;
    try {
      done = direct
        ? await runActionAsync(() => call('postReturn', request), RETURN_OK)
        : await withApproval('refund', 'postReturn', request, RETURN_OK);
    } finally {
      setBusy(false);
    }
    if (!done) return;
    onClose();
    if (method === 'cash') void autoOpenDrawer((message) => toast(message, 'error', 5000));
  };

  return (
    <Modal
      wide
      title={`إرجاع من الفاتورة #${sale.number}`}
      onClose={onClose}
      footer={
        <button type="button" class="btn btn-danger btn-lg" disabled={busy} onClick={() => void submit()}>
          <Icon name="undo" />
          تأكيد الإرجاع
        </button>
      }
    >
      <div class="table-wrap">
        <table class="data-table compact return-table">
          <thead>
            <tr>
              <th>المنتج</th>
              <th>المباع</th>
              <th>المرجع سابقاً</th>
              <th>الكمية المرجعة الآن</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => {
              const left = line.qty - line.returned_qty;
              return (
                <tr key={line.id}>
                  <td>
                    <bdi class="name">{line.name}</bdi>
                  </td>
                  <td class="num">{line.qty}</td>
                  <td class="num">{line.returned_qty}</td>
                  <td>
                    <input
                      type="number"
                      class="count-input"
                      min={0}
                      max={left}
                      disabled={left <= 0}
                      aria-label={`الكمية المرجعة الآن: ${line.name}`}
                      data-osk="num"
                      value={qtys[line.id]}
                      onInput={(e) => {
                        const text = (e.currentTarget as HTMLInputElement).value;
                        setQtys((q) => ({ ...q, [line.id]: text }));
                      }}
                    />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <div class="grid-2 return-fields">
        <label class="field">
          <span>طريقة الإرجاع</span>
          <select value={method} onChange={(e) => setMethod((e.currentTarget as HTMLSelectElement).value as SaleMethod)}>
            {refundMethods(detail).map((m) => (
              <option key={m} value={m}>
                {REFUND_METHOD_LABELS[m]}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>السبب</span>
          <input type="text" placeholder="عيب، تبديل…" value={reason} onInput={(e) => setReason((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <label class="check span-2">
          <input type="checkbox" checked={restock} onChange={(e) => setRestock((e.currentTarget as HTMLInputElement).checked)} />
          إعادة المنتج للمخزون
        </label>
      </div>
      <div class={quote && 'refused' in quote ? 'return-amount is-refused' : 'return-amount'} aria-live="polite">
        <span>المبلغ المسترجع</span>
        {quote && 'refused' in quote ? (
          <span class="return-refused">{quote.refused}</span>
        ) : (
          <strong dir="ltr" data-testid="return-amount">
            {quote ? formatMoney(quote.total) : '…'}
          </strong>
        )}
      </div>
    </Modal>
  );
}
