import { formatDateTime } from '../../format';
import { appState } from '../../state/app';

/** When the shop was last written to disk, and why the last attempt failed, if it did. */
export function SaveStateLine() {
  const savedAt = appState.lastSavedAt.value;
  const error = appState.lastError.value;
  return (
    <div class="save-state">
      <p class="muted">
        آخر حفظ: <span dir="ltr">{savedAt ? formatDateTime(savedAt) : '—'}</span>
      </p>
      {error && <p class="form-error">تعذر الحفظ: {error}</p>}
    </div>
  );
}
