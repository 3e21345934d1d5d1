import { signal } from '@preact/signals';

interface PendingConfirm {
  text: string;
  resolve: (yes: boolean) => void;
}

const pendingConfirm = signal<PendingConfirm | null>(null);

/** Asks a yes/no question in the program's own dialog. */
export function confirmAction(text: string): Promise<boolean> {
  pendingConfirm.value?.resolve(false);
  return new Promise((resolve) => {
    pendingConfirm.value = { text, resolve };
  });
}

function answer(yes: boolean): void {
  const pending = pendingConfirm.value;
  pendingConfirm.value = null;
  pending?.resolve(yes);
}

export function ConfirmDialog() {
  const pending = pendingConfirm.value;
  if (!pending) return null;
  return (
    <div class="modal-backdrop">
      <div class="modal confirm" role="alertdialog" aria-modal="true">
        <p class="confirm-text">{pending.text}</p>
        <div class="modal-actions">
          <button type="button" class="btn btn-primary" onClick={() => answer(true)}>
            متابعة
          </button>
          <button type="button" class="btn btn-ghost" onClick={() => answer(false)}>
            إلغاء
          </button>
        </div>
      </div>
    </div>
  );
}
