import { useState } from 'preact/hooks';
import { errorMessage, fileToBase64 } from '../bridge';
import { FilePicker } from '../components/FilePicker';
import { Mark } from '../components/Mark';
import { TabBar } from '../components/TabBar';
import { restoreShop, setupShop } from '../state/session';
import { toast } from '../state/toasts';
import { checkNewShop, NO_BACKUP_FILE_MESSAGE, type NewShopForm } from './setupChecks';

const SETUP_TABS = [
  { id: 'new', label: 'متجر جديد' },
  { id: 'restore', label: 'استرجاع نسخة' },
] as const;

type Tab = 'new' | 'restore';

const POINTS = [
  '✓ بيع سريع بالباركود واللمس',
  '✓ مخزون دقيق مع الشراء والجرد',
  '✓ الكريدي، المصاريف والأرباح الصافية',
  '✓ مزامنة اختيارية مع متجرك على Qasirola',
];

const EMPTY_FORM: NewShopForm = {
  storeName: '',
  ownerName: '',
  pin: '',
  pinConfirm: '',
  recoveryPassword: '',
  recoveryConfirm: '',
};

export function SetupScreen() {
  const [tab, setTab] = useState<Tab>('new');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const [form, setForm] = useState<NewShopForm>(EMPTY_FORM);
  const [backupFile, setBackupFile] = useState<File | null>(null);
  const [restorePassword, setRestorePassword] = useState('');

  const field = (key: keyof NewShopForm) => ({
    value: form[key],
    onInput: (e: Event) => setForm({ ...form, [key]: (e.currentTarget as HTMLInputElement).value }),
  });

  const createShop = async (e: Event) => {
    e.preventDefault();
    if (busy) return;
    setError('');
    const problem = checkNewShop(form);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      await setupShop({
        storeName: form.storeName.trim(),
        ownerName: form.ownerName.trim(),
        ownerPin: form.pin,
        recoveryPassword: form.recoveryPassword,
      });
      toast('تم إنشاء متجرك المحلي المشفّر', 'ok');
    } catch (err) {
      setError(errorMessage(err));
      setBusy(false);
    }
  };

  const restore = async (e: Event) => {
    e.preventDefault();
    if (busy) return;
    setError('');
    if (!backupFile) {
      setError(NO_BACKUP_FILE_MESSAGE);
      return;
    }
    setBusy(true);
    try {
      await restoreShop(await fileToBase64(backupFile), restorePassword);
      toast('تم استرجاع البيانات بنجاح', 'ok');
    } catch (err) {
      setError(errorMessage(err));
      setBusy(false);
    }
  };

  const switchTab = (next: Tab) => {
    if (busy) return;
    setTab(next);
  };

  return (
    <div class="setup">
      <section class="setup-intro">
        <Mark size="lg" />
        <h1>Qasirola POS</h1>
        <p class="setup-lead">نقطة بيع، مخزون وحسابات — تعمل بدون إنترنت، وبياناتك مشفّرة على جهازك فقط.</p>
        <ul class="setup-points">
          {POINTS.map((p) => (
            <li>{p}</li>
          ))}
        </ul>
      </section>

      <section class="setup-card card">
        <TabBar tabs={SETUP_TABS} current={tab} onChoose={switchTab} />

        {tab === 'new' ? (
          <form class="form" onSubmit={createShop} noValidate>
            <label class="field">
              <span>اسم المحل</span>
              <input type="text" placeholder="مثال: محل الأمانة" autocomplete="off" {...field('storeName')} />
            </label>
            <label class="field">
              <span>اسم المالك</span>
              <input type="text" autocomplete="off" {...field('ownerName')} />
            </label>
            <div class="field-row">
              <label class="field">
                <span>الرقم السري (للدخول)</span>
                <input type="password" inputMode="numeric" maxLength={8} autocomplete="off" {...field('pin')} />
              </label>
              <label class="field">
                <span>تأكيد الرقم السري</span>
                <input type="password" inputMode="numeric" maxLength={8} autocomplete="off" {...field('pinConfirm')} />
              </label>
            </div>
            <div class="field-row">
              <label class="field">
                <span>كلمة سر الاسترجاع</span>
                <input type="password" autocomplete="new-password" {...field('recoveryPassword')} />
              </label>
              <label class="field">
                <span>تأكيدها</span>
                <input type="password" autocomplete="new-password" {...field('recoveryConfirm')} />
              </label>
            </div>
            <p class="note">
              كلمة سر الاسترجاع تفتح نسخك الاحتياطية على جهاز آخر. احفظها في مكان آمن: لا يمكن لأحد استرجاعها، ولا حتى Qasirola.
            </p>
            <p class="form-error" role="alert">
              {error}
            </p>
            <button type="submit" class="btn btn-primary btn-lg btn-block" disabled={busy}>
              {busy ? 'جارٍ التشفير…' : 'إنشاء المتجر'}
            </button>
          </form>
        ) : (
          <form class="form" onSubmit={restore} noValidate>
            <div class="field">
              <span>ملف النسخة الاحتياطية</span>
              <FilePicker accept=".qlpos" label="ملف النسخة الاحتياطية" file={backupFile} onChange={setBackupFile} />
            </div>
            <label class="field">
              <span>كلمة سر الاسترجاع</span>
              <input
                type="password"
                autocomplete="off"
                value={restorePassword}
                onInput={(e) => setRestorePassword((e.currentTarget as HTMLInputElement).value)}
              />
            </label>
            <p class="form-error" role="alert">
              {error}
            </p>
            <button type="submit" class="btn btn-primary btn-lg btn-block" disabled={busy}>
              {busy ? 'جارٍ فك التشفير…' : 'استرجاع'}
            </button>
          </form>
        )}
      </section>
    </div>
  );
}
