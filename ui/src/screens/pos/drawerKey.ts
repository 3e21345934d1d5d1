// The counter's "فتح الدرج" key: a manager's or owner's act, or a cashier's with their PIN.

import { currentDeviceSettings, hasNativeShell, loadDeviceSettings, openDrawerNow } from '../../bridge';
import { withApproval } from '../../state/approval';
import { SOUNDS } from '../../state/sounds';
import { toast } from '../../state/toasts';

const NO_PRINTER = 'لم يتم اختيار طابعة الدرج. اطلب من المالك اختيارها في الإعدادات ← الطابعة والدرج.';
const BROWSER_MODE = 'وضع المتصفح: لا يوجد درج متصل (يعمل في برنامج الحاسوب).';

export async function openDrawerByHand(): Promise<void> {
  const settings = currentDeviceSettings() ?? (await loadDeviceSettings());
  if (hasNativeShell() && settings.printer.trim() === '') {
    SOUNDS.error();
    toast(NO_PRINTER, 'error', 5000);
    return;
  }
  // The journal entry comes first (null once written), then the drawer.
  const recorded = await withApproval('cash_moves', 'recordDrawerOpen', {});
  if (recorded === undefined) return;
  const result = await openDrawerNow();
  if (result.ok) {
    SOUNDS.ok();
    toast('تم فتح الدرج', 'ok', 1500);
  } else if (result.silent) {
    toast(BROWSER_MODE, 'info', 2500);
  } else {
    SOUNDS.error();
    toast(result.message, 'error', 5000);
  }
}
