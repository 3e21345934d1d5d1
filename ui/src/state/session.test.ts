import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { AppSnapshot, SignInResult } from '../bridge';
import { installFakeCore } from '../bridge/fakeCore';
import { setTransport } from '../bridge/transport';
import { appState } from './app';
import { openScreen } from './screens';
import { handleCoreEvent, setupShop, signIn } from './session';

const owner = { id: 'u1', name: 'سعيد', role: 'owner' as const };
const cashier = { id: 'u2', name: 'سلمى', role: 'cashier' as const };

function snapshot(phase: AppSnapshot['phase'], actor: AppSnapshot['actor'], screen = 'pos'): AppSnapshot {
  return {
    phase,
    error: '',
    actor,
    storeName: 'محل',
    version: '1',
    permissions: actor?.role === 'owner' ? ['sell', 'products', 'settings'] : actor ? ['sell'] : [],
    lastError: null,
    lastSavedAt: null,
    nativeShell: false,
    screen,
  };
}

// The answers to setupShop and signIn, held back until given.
let answerSetup: (snapshot: AppSnapshot) => void;
let answerSignIn: (result: SignInResult) => void;

beforeEach(() => {
  installFakeCore({
    getSetting: () => '1',
    setupShop: () => new Promise((resolve) => (answerSetup = resolve)),
    signIn: () => new Promise((resolve) => (answerSignIn = resolve)),
  });
  handleCoreEvent({ type: 'state', ...snapshot('setup', null) } as never);
});

afterEach(() => setTransport(undefined));

describe('entering a session', () => {
  it('lands on the screen the core chose, whether the reply or the event comes first', async () => {
    const replyFirst = setupShop({ storeName: 'محل', ownerName: 'سعيد', ownerPin: '1234', recoveryPassword: 'x'.repeat(8) });
    answerSetup(snapshot('ready', owner, 'settings'));
    await replyFirst;
    handleCoreEvent({ type: 'state', ...snapshot('ready', owner, 'settings') } as never);
    expect(appState.screen.value).toBe('settings');

    handleCoreEvent({ type: 'locked' } as never);
    const eventFirst = signIn('5555');
    handleCoreEvent({ type: 'state', ...snapshot('ready', cashier) } as never);
    expect(appState.screen.value).toBe('pos');
    expect(appState.actor.value?.id).toBe(cashier.id);
    answerSignIn({ ok: true, snapshot: snapshot('ready', cashier) });
    expect(await eventFirst).toBe(true);
  });

  it('keeps a screen opened between the event and the late reply', async () => {
    const setup = setupShop({ storeName: 'محل', ownerName: 'سعيد', ownerPin: '1234', recoveryPassword: 'x'.repeat(8) });
    handleCoreEvent({ type: 'state', ...snapshot('ready', owner, 'settings') } as never);
    expect(appState.screen.value).toBe('settings');
    openScreen('products');
    answerSetup(snapshot('ready', owner, 'settings'));
    await setup;
    expect(appState.screen.value).toBe('products');
  });
});
