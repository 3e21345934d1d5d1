import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { call, errorMessage, type JournalCheck } from '../bridge';
import { ERROR_TOAST_MS, toast } from '../state/toasts';
import { Icon } from './Icon';

/** The journal check; `children` follow it in the same card. */
export function JournalCard({ children }: { children?: ComponentChildren }) {
  const [result, setResult] = useState<JournalCheck | null>(null);
  const [busy, setBusy] = useState(false);

  const check = async () => {
    setBusy(true);
    try {
      setResult(await call('verifyJournal', {}));
    } catch (e) {
      toast(errorMessage(e), 'error', ERROR_TOAST_MS);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card">
      <h2 class="card-title">
        <Icon name="shield" />
        سلامة السجل المالي
      </h2>
      <p class="muted">كل بيع وإرجاع وحركة صندوق مرتبطة ببصمة رقمية بالعملية السابقة. أي تعديل أو حذف يُكشف هنا.</p>
      <div class="row">
        <button type="button" class="btn btn-secondary" disabled={busy} onClick={() => void check()}>
          فحص السجل الآن
        </button>
        {result &&
          (result.ok ? (
            <span class="badge badge-green" data-testid="journal-result">
              ✓ السجل سليم ({result.entries} عملية)
            </span>
          ) : (
            <span class="badge badge-red" data-testid="journal-result">
              ⚠ تم العبث بالسجل عند العملية {result.brokenAt} ({result.reason})
            </span>
          ))}
      </div>
      {children}
    </section>
  );
}
