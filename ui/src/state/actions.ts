import { errorMessage } from '../bridge';
import { appState } from './app';
import { ERROR_TOAST_MS, toast } from './toasts';

function succeeded(okMessage: string | undefined): void {
  appState.tick.value += 1;
  if (okMessage) toast(okMessage, 'ok');
}

function failed(error: unknown): undefined {
  toast(errorMessage(error), 'error', ERROR_TOAST_MS);
  return undefined;
}

/** Runs an action that changes data: success refreshes every screen, failure becomes a red toast. */
export function runAction<T>(fn: () => T, okMessage?: string): T | undefined {
  let result: T;
  try {
    result = fn();
  } catch (e) {
    return failed(e);
  }
  succeeded(okMessage);
  return result;
}

export async function runActionAsync<T>(fn: () => Promise<T>, okMessage?: string): Promise<T | undefined> {
  let result: T;
  try {
    result = await fn();
  } catch (e) {
    return failed(e);
  }
  succeeded(okMessage);
  return result;
}
