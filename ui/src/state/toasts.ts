import { appState, type Toast, type ToastKind } from './app';

export const TOAST_MS = 3200;
export const ERROR_TOAST_MS = 4500;

function newToastId(): number {
  const taken = new Set(appState.toasts.value.map((t) => t.id));
  let id = Date.now() + Math.random();
  while (taken.has(id)) id = Date.now() + Math.random();
  return id;
}

/** Shows a message for `ms` milliseconds, below or beside the ones already shown. */
export function toast(text: string, kind: ToastKind = 'info', ms = TOAST_MS): Toast {
  const record: Toast = { id: newToastId(), text, kind };
  appState.toasts.value = [...appState.toasts.value, record];
  setTimeout(() => dismissToast(record.id), ms);
  return record;
}

export function dismissToast(id: number): void {
  appState.toasts.value = appState.toasts.value.filter((t) => t.id !== id);
}
