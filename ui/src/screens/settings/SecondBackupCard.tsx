import { useEffect, useState } from 'preact/hooks';
import { call, type SecondPlaceStatus } from '../../bridge';
import { Icon } from '../../components/Icon';
import { formatDateTime } from '../../format';
import { runActionAsync } from '../../state/actions';
import { appState } from '../../state/app';

const NO_PLACE: SecondPlaceStatus = { folder: '', lastCopyAt: null, lastCopyName: null, copying: false, warnings: [] };
// While a copy runs, the status is read again this often until it has finished.
const COPY_POLL_MS = 1000;

/** A second folder (USB stick, network share) that receives a copy of every backup. */
export function SecondBackupCard() {
  const [status, setStatus] = useState<SecondPlaceStatus>(NO_PLACE);
  const [draft, setDraft] = useState('');
  const [busy, setBusy] = useState(false);

  const show = (next: SecondPlaceStatus) => {
    setStatus(next);
    setDraft(next.folder);
  };

  // Read on opening and after every action (a downloaded backup is copied there too).
  const tick = appState.tick.value;
  const [loaded, setLoaded] = useState(false);
  useEffect(() => {
    call('secondBackupPlace', {})
      .then((next) => {
        setStatus(next);
        if (!loaded) setDraft(next.folder);
        setLoaded(true);
      })
      .catch(() => setStatus(NO_PLACE));
  }, [tick]);

  useEffect(() => {
    if (!status.copying) return;
    const timer = setTimeout(() => {
      call('secondBackupPlace', {})
        .then(setStatus)
        .catch(() => undefined);
    }, COPY_POLL_MS);
    return () => clearTimeout(timer);
  }, [status]);

  const act = async (fn: () => Promise<SecondPlaceStatus>, ok: string) => {
    setBusy(true);
    try {
      const next = await runActionAsync(fn, ok);
      if (next) show(next);
    } finally {
      setBusy(false);
    }
  };

  const folder = draft.trim();
  return (
    <section class="card" data-testid="second-place">
      <h2 class="card-title">
        <Icon name="download" />
        مكان ثانٍ للنسخ
      </h2>
      <p class="muted">
        تُكتب كل نسخة يومية وكل نسخة تنزّلها في هذا المجلد أيضاً (ذاكرة USB أو قرص في الشبكة)، فلا يضيع المحل إذا تعطّل قرص
        الجهاز.
      </p>
      <div class="form">
        <label class="field">
          <span>مسار المجلد</span>
          <input
            type="text"
            name="second_backup_folder"
            dir="ltr"
            autocomplete="off"
            placeholder="/media/usb/qasirola"
            value={draft}
            onInput={(e) => setDraft((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        <div class="row">
          <button
            type="button"
            class="btn btn-primary"
            disabled={busy || !folder || folder === status.folder}
            onClick={() => void act(() => call('setSecondBackupPlace', { folder }), 'تم حفظ المكان الثاني')}
          >
            حفظ المكان
          </button>
          {status.folder && (
            <>
              <button
                type="button"
                class="btn btn-secondary"
                disabled={busy || status.copying}
                onClick={() => void act(() => call('copyToSecondBackupPlace', {}), '')}
              >
                نسخ الآن
              </button>
              <button
                type="button"
                class="btn btn-secondary"
                disabled={busy}
                onClick={() => void act(() => call('setSecondBackupPlace', { folder: '' }), 'تم إلغاء المكان الثاني')}
              >
                إلغاء المكان
              </button>
            </>
          )}
        </div>
      </div>
      {status.folder && (
        <p class="muted" data-testid="second-place-last">
          آخر نسخة وصلت إليه: <span dir="ltr">{status.lastCopyAt ? formatDateTime(status.lastCopyAt) : '—'}</span>
          {status.copying && ' · جارٍ النسخ…'}
        </p>
      )}
      {status.warnings.map((warning) => (
        <p class="form-error" data-code={warning.code} key={warning.code}>
          ⚠ {warning.message}
        </p>
      ))}
    </section>
  );
}
