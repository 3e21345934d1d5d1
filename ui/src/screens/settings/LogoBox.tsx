import { Icon } from '../../components/Icon';
import { compressImage, pickImageFile } from '../../images';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { logoInitials, type WorkingCopy } from './workingCopy';

// The logo travels on every document: small enough for the vault, PNG kept for transparency.
const LOGO_SHRINK = { maxSide: 400, maxBytes: 60000, keepPng: true };

/** The shop's logo in the working copy: nothing is stored until "حفظ". */
export function LogoBox({ copy, onEdit }: { copy: WorkingCopy; onEdit: (changes: WorkingCopy) => void }) {
  const logo = copy.store_logo ?? '';

  const upload = async () => {
    const file = await pickImageFile();
    if (!file) return;
    try {
      const shrunk = await compressImage(file, LOGO_SHRINK);
      onEdit({ store_logo: shrunk.dataUrl });
      toast(`تم تجهيز الشعار (${Math.round(shrunk.bytes / 1024)} KB). اضغط حفظ.`, 'ok');
    } catch (e) {
      toast(e instanceof Error && e.message ? e.message : 'صورة غير صالحة', 'error', ERROR_TOAST_MS);
    }
  };

  return (
    <div class="logo-row">
      <div class="logo-box" aria-label="الشعار">
        {logo ? <img src={logo} alt="" /> : <span dir="auto">{logoInitials(copy.store_name)}</span>}
      </div>
      <div class="logo-actions">
        <div class="row-tight">
          <button type="button" class="btn btn-secondary" onClick={() => void upload()}>
            <Icon name="upload" />
            رفع الشعار (logo)
          </button>
          {logo && (
            <button type="button" class="btn btn-ghost" onClick={() => onEdit({ store_logo: '' })}>
              <Icon name="trash" />
              حذف الشعار
            </button>
          )}
        </div>
        <p class="muted small">يُصغَّر تلقائياً (أقل من 60 KB) ويظهر في الفواتير والدفاتر.</p>
      </div>
    </div>
  );
}
