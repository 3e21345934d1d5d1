// @vitest-environment happy-dom
import { h, render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Permission, SyncStatus } from '../bridge';
import { installFakeCore } from '../bridge/fakeCore';
import { setTransport } from '../bridge/transport';
import { appState } from '../state/app';
import { Rail } from './Rail';
import { useSyncStatus } from './useSyncStatus';

const MANAGER: Permission[] = ['sell', 'cash_moves', 'reports'];
let paired: boolean;
let root: HTMLElement;

function LinkReader() {
  useSyncStatus();
  return null;
}

beforeEach(() => {
  paired = true;
  installFakeCore({
    syncStatus: () => ({ paired }) as SyncStatus,
    onlineBalances: () => ({ receivable: 50000, receivableCount: 3, payback: 0, paybackCount: 0, oldestDue: null }),
  });
  appState.actor.value = { id: 'm', name: 'كريم', role: 'manager' };
  appState.permissions.value = MANAGER;
  appState.paired.value = false;
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  setTransport(undefined);
});

const onlineButton = () => [...root.querySelectorAll('.rail-btn')].find((b) => b.textContent?.includes('طلبات الموقع'));

describe('the rail', () => {
  it('shows the website orders once the link reports the till paired, with the count still owed', async () => {
    render(h('div', {}, h(LinkReader, {}), h(Rail, {})), root);
    expect(onlineButton()).toBeUndefined();
    await vi.waitFor(() => expect(onlineButton()?.querySelector('.rail-badge')?.textContent).toBe('3'));

    paired = false;
    appState.tick.value += 1;
    await vi.waitFor(() => expect(onlineButton()).toBeUndefined());
  });
});
