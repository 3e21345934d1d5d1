import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BridgeError } from '../bridge';
import { runAction, runActionAsync } from './actions';
import { appState } from './app';
import { toast } from './toasts';

beforeEach(() => {
  vi.useFakeTimers();
  appState.toasts.value = [];
  appState.tick.value = 0;
});

afterEach(() => {
  vi.useRealTimers();
});

describe('toast', () => {
  it('shows two toasts of the same millisecond and removes each on its own time', () => {
    vi.setSystemTime(1_700_000_000_000);
    const first = toast('أ', 'info', 1000);
    const second = toast('ب', 'ok', 3000);
    expect(first.id).not.toBe(second.id);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['أ', 'ب']);
    vi.advanceTimersByTime(1000);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['ب']);
    vi.advanceTimersByTime(2000);
    expect(appState.toasts.value).toEqual([]);
  });

  it('keeps ids unique even when the random fraction repeats', () => {
    vi.setSystemTime(1_700_000_000_000);
    vi.spyOn(Math, 'random').mockReturnValueOnce(0.5).mockReturnValueOnce(0.5).mockReturnValueOnce(0.25);
    const a = toast('a');
    const b = toast('b');
    expect(a.id).not.toBe(b.id);
    vi.restoreAllMocks();
  });
});

describe('runAction', () => {
  it('on success raises tick, shows the message as ok for 3200 ms and returns the result', () => {
    expect(runAction(() => 42, 'تم الحفظ')).toBe(42);
    expect(appState.tick.value).toBe(1);
    expect(appState.toasts.value).toMatchObject([{ text: 'تم الحفظ', kind: 'ok' }]);
    vi.advanceTimersByTime(3199);
    expect(appState.toasts.value).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(appState.toasts.value).toHaveLength(0);
  });

  it('without a message shows nothing but still refreshes', () => {
    runAction(() => null);
    expect(appState.tick.value).toBe(1);
    expect(appState.toasts.value).toEqual([]);
  });

  it('on failure shows the error for 4500 ms, leaves tick alone and returns undefined', async () => {
    const refusal = new BridgeError('PosError', 'forbidden', 'ليست لديك صلاحية لهذه العملية.');
    expect(
      runAction(() => {
        throw refusal;
      }, 'تم'),
    ).toBeUndefined();
    expect(await runActionAsync(() => Promise.reject(refusal), 'تم')).toBeUndefined();
    expect(appState.tick.value).toBe(0);
    expect(appState.toasts.value).toMatchObject([
      { text: 'ليست لديك صلاحية لهذه العملية.', kind: 'error' },
      { text: 'ليست لديك صلاحية لهذه العملية.', kind: 'error' },
    ]);
    vi.advanceTimersByTime(4499);
    expect(appState.toasts.value).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(appState.toasts.value).toHaveLength(0);
  });

  it('the async form waits for the action', async () => {
    expect(await runActionAsync(async () => 'ok', 'تم')).toBe('ok');
    expect(appState.tick.value).toBe(1);
  });
});
