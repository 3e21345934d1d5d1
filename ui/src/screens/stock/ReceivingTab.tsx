import { useRef, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { DirectPaymentMethod, ProductListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { useScanner } from '../../components/useScanner';
import { amountInputText, DIRECT_METHOD_CHOICES, formatMoney, parseAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { actorCan } from '../../state/app';
import { afterPosting, type Receipt } from './receipt';
import { receivedItem, receiveText, searchReceivable } from './receiveCode';
import { ReceivingLines } from './ReceivingLines';
import { ReceivingQuickCreate } from './ReceivingQuickCreate';
import { addReceived, purchaseLines, receivingTotals, type ReceivedItem } from './receivingModel';

const HELP =
  'التكلفة تُحدَّث بالمتوسط المرجّح: (الكمية الحالية × التكلفة الحالية + الكمية المستلمة × ثمن الشراء) ÷ المجموع. الباقي غير المدفوع يُسجَّل ديناً للمورد.';

const SCAN_FIELD_ID = 'receiving-scan';

interface ReceivingTabProps {
  receipt: Receipt;
  onReceipt: (update: (receipt: Receipt) => Receipt) => void;
}

/** The drop-down's products, none while the text is a product's exact code. */
async function suggestions(text: string): Promise<ProductListRow[]> {
  const search = text.trim();
  if (!search) return [];
  const [match, rows] = await Promise.all([call('findByCode', { code: search }).catch(() => null), searchReceivable(search)]);
  return match ? [] : rows;
}

const focusScanField = () => document.getElementById(SCAN_FIELD_ID)?.focus();

export function ReceivingTab({ receipt, onReceipt }: ReceivingTabProps) {
  const [text, setText] = useState('');
  const [creating, setCreating] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [suppliers] = useLoad(() => call('listSuppliers', { sort: 'name' }), [], []);
  const [shown] = useLoad(() => suggestions(text), [text], []);
  const typed = useRef(text);
  typed.current = text;
  const withCosts = actorCan('view_costs');
  const { total, units } = receivingTotals(receipt.lines);

  const set = <K extends keyof Receipt>(key: K, value: Receipt[K]) => onReceipt((r) => ({ ...r, [key]: value }));
  const add = (item: ReceivedItem) => onReceipt((r) => ({ ...r, lines: addReceived(r.lines, item) }));

  const take = async (value: string) => {
    const found = await receiveText(value);
    if (found?.kind === 'item') add(found.item);
    else if (found?.kind === 'quick_create') setCreating(found.code);
  };

  useScanner((code) => void take(code));

  const pick = async (row: ProductListRow) => {
    setText('');
    add(await receivedItem(row));
    focusScanField();
  };

  const confirm = async () => {
    if (busy || receipt.lines.length === 0) return;
    setBusy(true);
    try {
      const id = await runActionAsync(
        () =>
          call('postPurchase', {
            supplierId: receipt.supplierId || null,
            paid: receipt.paid.trim() === '' ? null : parseAmount(receipt.paid),
            method: receipt.method,
            reference: receipt.reference.trim(),
            lines: purchaseLines(receipt.lines),
          }),
        'تم استلام البضاعة: تحديث المخزون والتكلفة المتوسطة',
      );
      if (id !== undefined) onReceipt(afterPosting);
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <div class="card receiving-head">
        <label class="field">
          <span>المورد</span>
          <select value={receipt.supplierId} onChange={(e) => set('supplierId', (e.currentTarget as HTMLSelectElement).value)}>
            <option value="">بدون مورد (نقداً)</option>
            {suppliers.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>رقم فاتورة المورد</span>
          <input
            type="text"
            class="code-input"
            value={receipt.reference}
            onInput={(e) => set('reference', (e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        <label class="field">
          <span>طريقة الدفع</span>
          <select
            value={receipt.method}
            onChange={(e) => set('method', (e.currentTarget as HTMLSelectElement).value as DirectPaymentMethod)}
          >
            {DIRECT_METHOD_CHOICES.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>المدفوع الآن (فارغ = الكل)</span>
          <input
            type="text"
            inputMode="decimal"
            class="num-input"
            placeholder={amountInputText(total)}
            value={receipt.paid}
            onInput={(e) => set('paid', (e.currentTarget as HTMLInputElement).value)}
          />
        </label>
      </div>
      <div class="receiving-search">
        <label class="search-box scan-box">
          <Icon name="scan" />
          <input
            id={SCAN_FIELD_ID}
            type="text"
            placeholder="امسح الباركود (كل مسح = +1) أو ابحث بالاسم…"
            aria-label="امسح الباركود أو ابحث بالاسم"
            autoComplete="off"
            value={text}
            onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              const value = typed.current;
              setText('');
              void take(value);
            }}
          />
        </label>
        {text.trim() !== '' && shown.length > 0 && (
          <ul class="suggestions" role="listbox" aria-label="منتجات">
            {shown.map((p) => (
              <li key={p.id}>
                <button type="button" role="option" aria-selected={false} onClick={() => void pick(p)}>
                  <bdi>{p.name}</bdi> <span class="muted" dir="ltr">({p.qty ?? 0})</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      <ReceivingLines lines={receipt.lines} withCosts={withCosts} onLines={(update) => onReceipt((r) => ({ ...r, lines: update(r.lines) }))} />
      <div class="receiving-foot">
        <strong class="receiving-total">
          الإجمالي: <span dir="ltr">{formatMoney(total)}</span> · {units} وحدة
        </strong>
        <button
          type="button"
          class="btn btn-primary btn-lg"
          disabled={receipt.lines.length === 0 || busy}
          onClick={() => void confirm()}
        >
          <Icon name="check" />
          تأكيد الاستلام
        </button>
      </div>
      <p class="note foot-note">{HELP}</p>
      {creating !== null && (
        <ReceivingQuickCreate
          code={creating}
          onCreated={add}
          onClose={() => {
            setCreating(null);
            setTimeout(focusScanField, 0);
          }}
        />
      )}
    </>
  );
}
