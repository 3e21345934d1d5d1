import { useEffect, useState } from 'preact/hooks';
import { errorMessage, hasNativeShell, listPrinters, loadDeviceSettings, updateDeviceSettings } from '../../bridge';
import type { DeviceSettings } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { SOUNDS } from '../../state/sounds';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { printTestPage, testDrawer, type PrinterFeedback } from './printerTest';

type PrinterList = { printers: string[]; default: string | null };

function tell(feedback: PrinterFeedback): void {
  if (feedback.sound) SOUNDS[feedback.sound]();
  toast(feedback.text, feedback.kind, feedback.ms);
}

/** The receipt printer that also drives the cash drawer; every change is saved at once. */
export function PrinterCard() {
  const native = hasNativeShell();
  const [device, setDevice] = useState<DeviceSettings | null>(null);
  const [list, setList] = useState<PrinterList | undefined>(undefined);
  const [listError, setListError] = useState('');
  const [loading, setLoading] = useState(false);
  const [opening, setOpening] = useState(false);

  const refresh = async () => {
    setLoading(true);
    setListError('');
    try {
      setList(await listPrinters());
    } catch (e) {
      setListError(errorMessage(e));
    } finally {
      setLoading(false);
    }
  };

  useEffect(() => {
    loadDeviceSettings().then(setDevice, () => {});
    void refresh();
  }, []);

  const change = async (changes: Partial<DeviceSettings>) => {
    setDevice((current) => (current ? { ...current, ...changes } : current));
    try {
      setDevice(await updateDeviceSettings(changes));
    } catch (e) {
      toast(errorMessage(e), 'error', ERROR_TOAST_MS);
    }
  };

  if (!device) return null;
  const printers = list?.printers ?? [];
  const saved = device.printer;
  const pin = device.drawerPin5 ? 1 : 0;

  const openDrawer = async () => {
    setOpening(true);
    try {
      tell(await testDrawer(saved));
    } finally {
      setOpening(false);
    }
  };

  return (
    <section class="card" aria-label="طابعة الإيصال ودرج النقود">
      {!native && (
        <p class="note">
          وضع المتصفح: الوصول للطابعة والدرج متاح فقط في برنامج الحاسوب (Windows). الإعدادات تُحفظ على هذا الجهاز.
        </p>
      )}
      <h2 class="card-title">
        <Icon name="printer" />
        طابعة الإيصال ودرج النقود
      </h2>
      <p class="muted">الدرج موصول بالطابعة الحرارية بكابل RJ11 (الحالة الأكثر شيوعاً)</p>

      <label class="field">
        <span>طابعة الإيصال / الدرج</span>
        <div class="with-button">
          <select
            name="printer"
            value={saved}
            onChange={(e) => void change({ printer: (e.currentTarget as HTMLSelectElement).value })}
          >
            <option value="">— اختر الطابعة —</option>
            {printers.map((name) => (
              <option key={name} value={name}>
                {name === list?.default ? `${name} (افتراضية)` : name}
              </option>
            ))}
            {saved !== '' && !printers.includes(saved) && (
              <option value={saved}>{native ? `${saved} (غير موجودة الآن)` : saved}</option>
            )}
          </select>
          <button
            type="button"
            class="btn btn-secondary"
            disabled={!native || loading}
            title="تحديث"
            aria-label="تحديث"
            onClick={() => void refresh()}
          >
            <Icon name="refresh" />
          </button>
        </div>
      </label>
      {listError && <p class="form-error">تعذر قراءة الطابعات: {listError}</p>}
      {native && list && printers.length === 0 && (
        <p class="muted">لا توجد طابعات مثبتة في Windows. ثبّت تعريف الطابعة ثم اضغط تحديث.</p>
      )}

      <fieldset class="choice-group">
        <legend>منفذ الدرج في الطابعة</legend>
        <div class="row-tight">
          <label class="check">
            <input type="radio" name="drawer_pin" checked={!device.drawerPin5} onChange={() => void change({ drawerPin5: false })} />
            المنفذ 2 (العادي)
          </label>
          <label class="check">
            <input type="radio" name="drawer_pin" checked={device.drawerPin5} onChange={() => void change({ drawerPin5: true })} />
            المنفذ 5
          </label>
        </div>
        <p class="muted small">
          إذا لم يفتح الدرج مع المنفذ 2 جرّب المنفذ 5. الأمر المرسل: <code dir="ltr">ESC p {pin} 25 250</code>
        </p>
      </fieldset>

      <label class="check">
        <input
          type="checkbox"
          name="drawer_on_cash"
          checked={device.drawerOnCash}
          onChange={(e) => void change({ drawerOnCash: (e.currentTarget as HTMLInputElement).checked })}
        />
        فتح الدرج تلقائياً عند الدفع نقداً
      </label>
      {native && (
        <label class="check">
          <input
            type="checkbox"
            name="silent_receipts"
            checked={device.silentReceipts}
            onChange={(e) => void change({ silentReceipts: (e.currentTarget as HTMLInputElement).checked })}
          />
          طباعة الإيصالات وتقارير Z مباشرة على طابعة الإيصال بدون نافذة الطباعة
        </label>
      )}

      <div class="row">
        <button type="button" class="btn btn-secondary" disabled={opening} onClick={() => void openDrawer()}>
          <Icon name="drawer" />
          فتح الدرج
        </button>
        <button type="button" class="btn btn-secondary" onClick={() => void printTestPage(saved).then(tell)}>
          <Icon name="printer" />
          طباعة صفحة اختبار
        </button>
      </div>
      <p class="muted small">
        يُرسل البرنامج الأمر مباشرة للطابعة عبر Windows (RAW) بعد حفظ كل بيع نقدي أو مختلط. الفتح اليدوي من شاشة البيع
        يحتاج صلاحية المسير/المالك ويُسجَّل في سجل العمليات.
      </p>
    </section>
  );
}
