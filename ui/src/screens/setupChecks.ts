// The new-shop form's checks, in the order the user sees their messages.

export interface NewShopForm {
  storeName: string;
  ownerName: string;
  pin: string;
  pinConfirm: string;
  recoveryPassword: string;
  recoveryConfirm: string;
}

/** The first failing check's message, or null when the form may be sent. */
export function checkNewShop(form: NewShopForm): string | null {
  if (form.storeName.trim() === '' || form.ownerName.trim() === '') return 'أدخل اسم المحل واسم المالك.';
  if (!/^[0-9]{4,8}$/.test(form.pin)) return 'الرقم السري من 4 إلى 8 أرقام.';
  if (form.pin !== form.pinConfirm) return 'الرقمان السريان غير متطابقين.';
  if (Array.from(form.recoveryPassword).length < 8) return 'كلمة سر الاسترجاع 8 أحرف على الأقل.';
  if (form.recoveryPassword !== form.recoveryConfirm) return 'كلمتا سر الاسترجاع غير متطابقتين.';
  return null;
}

export const NO_BACKUP_FILE_MESSAGE = 'اختر ملف النسخة الاحتياطية (.qlpos).';
