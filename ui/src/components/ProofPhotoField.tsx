import { useState } from 'preact/hooks';
import { errorMessage } from '../bridge';
import { compressImage, formatKb, pickImageFile, type ShrunkImage } from '../images';
import { ERROR_TOAST_MS, toast } from '../state/toasts';
import { Icon } from './Icon';
import './ProofPhotoField.css';

interface ProofPhotoFieldProps {
  /** The button before a photo is chosen ("صورة إثبات (اختياري)"). */
  label: string;
  /** The button once one is chosen ("تغيير صورة الإثبات"). */
  changeLabel: string;
  photo: ShrunkImage | null;
  onChange: (photo: ShrunkImage) => void;
}

/** An optional proof photo: picked, shrunk on this machine, shown as a thumbnail with its size. */
export function ProofPhotoField({ label, changeLabel, photo, onChange }: ProofPhotoFieldProps) {
  const [busy, setBusy] = useState(false);

  const choose = async () => {
    if (busy) return;
    const file = await pickImageFile();
    if (!file) return;
    setBusy(true);
    try {
      onChange(await compressImage(file));
    } catch (e) {
      toast(errorMessage(e) || 'صورة غير صالحة', 'error', ERROR_TOAST_MS);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="proof-photo">
      <button type="button" class="btn btn-ghost" disabled={busy} onClick={() => void choose()}>
        <Icon name="upload" />
        {photo ? changeLabel : label}
      </button>
      {photo && (
        <span class="proof-photo-preview">
          <img src={photo.dataUrl} alt="" width={56} height={56} />
          <span class="num" dir="ltr">
            {formatKb(photo.bytes)}
          </span>
        </span>
      )}
    </div>
  );
}
