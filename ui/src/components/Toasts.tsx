import { appState } from '../state/app';
import { dismissToast } from '../state/toasts';

export function Toasts() {
  const toasts = appState.toasts.value;
  return (
    <div class="toasts" role="status" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} class={`toast toast-${t.kind}`} onClick={() => dismissToast(t.id)}>
          {t.text}
        </div>
      ))}
    </div>
  );
}
