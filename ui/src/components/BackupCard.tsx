import { useEffect, useState } from 'preact/hooks';
import { call, fileToBase64 } from '../bridge';
import { offerDownload, utcDate } from '../output/download';
import { runActionAsync } from '../state/actions';
import { appState } from '../state/app';
import { restoreShop } from '../state/session';
import { confirmAction } from './ConfirmDialog';
import { FilePicker } from './FilePicker';
import { Icon } from './Icon';

const RESTORE_QUESTION = 'سيتم استبدال البيانات الحالية بالنسخة المختارة (تُحفظ نسخة من الحالية قبل ذلك). متابعة؟';

function backupLabel(name: string): string {
  return name.replace(/^backup-/, '').replace(/\.qlpos$/, '');
}

export function BackupCard() {
  const [stored, setStored] = useState<string[]>([]);
  const [file, setFile] = useState<File | null>(null);
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const tick = appState.tick.value;

  useEffect(() => {
    call('listBackups', {})
      .then(setStored)
      .catch(() => setStored([]));
  }, [tick]);

  const download = () =>
    runActionAsync(async () => {
      const backup = await call('exportBackup', {});
      offerDownload(`qasirola-pos-${utcDate()}.qlpos`, backup.data);
    }, 'تم تنزيل نسخة مشفّرة. احتفظ بها في USB أو مكان آمن.');

  const downloadStored = (name: string) =>
    runActionAsync(async () => {
      const backup = await call('readBackup', { name });
      offerDownload(backup.name || name, backup.data);
    });

  const restore = async () => {
    if (!file || !password) return;
    if (!(await confirmAction(RESTORE_QUESTION))) return;
    setBusy(true);
    try {
      await runActionAsync(async () => restoreShop(await fileToBase64(file), password), 'تم الاسترجاع');
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card">
      <h2 class="card-title">
        <Icon name="download" />
        النسخ الاحتياطية (مشفّرة)
      </h2>
      <button type="button" class="btn btn-primary" onClick={() => void download()}>
        <Icon name="download" />
        تنزيل نسخة الآن
      </button>
      <p class="muted backup-list-title">نسخة تلقائية يومية (آخر 30 يوماً):</p>
      <div class="chips">
        {stored.map((name) => (
          <button type="button" class="chip" onClick={() => void downloadStored(name)}>
            {backupLabel(name)}
          </button>
        ))}
      </div>

      <h3 class="card-subtitle">
        <Icon name="upload" />
        استرجاع نسخة
      </h3>
      <div class="form">
        <FilePicker accept=".qlpos" label="ملف النسخة الاحتياطية" file={file} onChange={setFile} />
        <input
          type="password"
          placeholder="كلمة سر الاسترجاع"
          autocomplete="off"
          value={password}
          onInput={(e) => setPassword((e.currentTarget as HTMLInputElement).value)}
        />
        <button type="button" class="btn btn-danger" disabled={!file || !password || busy} onClick={() => void restore()}>
          استرجاع
        </button>
      </div>
    </section>
  );
}
