// Start-up, setup, restore, sign-in and lock as the screens drive them. The core owns the shop, the
// session, the lock-out and the inactivity timer; this module keeps the screens in step with it.

import { call, errorMessage, listenToCore, type AppSnapshot, type CoreEvent, type PinRefusal } from '../bridge';
import { appState, applySnapshot } from './app';
import { cancelApproval } from './approval';
import { announcePass } from './passNotices';
import { loadSoundSetting } from './soundSwitch';

export const ACTIVITY_REPORT_MS = 5000;

function leaveSession(): void {
  cancelApproval();
  appState.screen.value = 'pos';
  appState.docFocus.value = null;
}

function enterSession(snapshot: AppSnapshot): void {
  cancelApproval();
  appState.docFocus.value = null;
  appState.pinWait.value = 0;
  appState.screen.value = snapshot.screen || 'pos';
  appState.tick.value += 1;
  void loadSoundSetting();
}

/**
 * Brings the screens in step with a snapshot of the core. A sign-in or a setup reaches the page
 * twice, as the command's reply and as a core event, in either order: only the first one opens the
 * session, so a screen the user opened in between stays open.
 */
function followSnapshot(snapshot: AppSnapshot): void {
  const wasReady = appState.phase.value === 'ready';
  const previousActor = appState.actor.value?.id;
  applySnapshot(snapshot);
  if (snapshot.phase === 'ready') {
    if (!wasReady || previousActor !== snapshot.actor?.id) enterSession(snapshot);
  } else if (wasReady) {
    leaveSession();
  }
}

function showLocked(): void {
  leaveSession();
  appState.actor.value = null;
  appState.permissions.value = [];
  if (appState.phase.value === 'ready') appState.phase.value = 'locked';
}

export function handleCoreEvent(event: CoreEvent): void {
  switch (event.type) {
    case 'locked':
      showLocked();
      break;
    case 'saved':
      appState.lastSavedAt.value = event.lastSavedAt ?? null;
      appState.lastError.value = null;
      break;
    case 'saveError':
      appState.lastError.value = event.message;
      break;
    case 'sync':
      appState.syncing.value = event.syncing;
      // A pass ended: every screen reads its data again.
      if (event.ok !== undefined) appState.tick.value += 1;
      if (event.ok === true) announcePass(event);
      break;
    case 'state': {
      const record = event as unknown as { snapshot?: AppSnapshot } & AppSnapshot;
      followSnapshot(record.snapshot ?? record);
      break;
    }
  }
}

let started = false;

export async function startUp(): Promise<void> {
  if (!started) {
    started = true;
    listenToCore(handleCoreEvent);
    window.addEventListener('online', () => reportOnline(true));
    window.addEventListener('offline', () => reportOnline(false));
    window.addEventListener('pointerdown', reportActivity, { capture: true, passive: true });
    window.addEventListener('keydown', reportActivity, { capture: true, passive: true });
  }
  // The core takes the network for up until told otherwise.
  if (!appState.online.value) reportOnline(false);
  try {
    applySnapshot(await call('startUp', {}));
    // A reloaded page finds the user still signed in.
    if (appState.phase.value === 'ready') void loadSoundSetting();
  } catch (e) {
    appState.phase.value = 'error';
    appState.error.value = errorMessage(e);
  }
}

/** The window's network came or went: the core's passes follow it. */
function reportOnline(online: boolean): void {
  appState.online.value = online;
  call('reportOnline', { online }).catch(() => {});
}

let lastActivityReport = 0;

/** Tells the core the user is at the till, at most every few seconds. */
export function reportActivity(): void {
  if (appState.phase.value !== 'ready') return;
  const now = Date.now();
  if (now - lastActivityReport < ACTIVITY_REPORT_MS) return;
  lastActivityReport = now;
  call('reportActivity', {}).catch(() => {});
}

export interface SetupInput {
  storeName: string;
  ownerName: string;
  ownerPin: string;
  recoveryPassword: string;
}

export async function setupShop(input: SetupInput): Promise<void> {
  followSnapshot(await call('setupShop', input));
}

/** Replaces the shop with a backup (base64 bytes); the lock screen follows. */
export async function restoreShop(backup: string, recoveryPassword: string): Promise<void> {
  const snapshot = await call('restoreShop', { backup, recoveryPassword });
  leaveSession();
  applySnapshot(snapshot);
}

/** Returns true when a user signed in; otherwise the refusal with its message and wait. */
export async function signIn(pin: string): Promise<true | PinRefusal> {
  const result = await call('signIn', { pin });
  if (result.ok) {
    followSnapshot(result.snapshot);
    return true;
  }
  appState.pinWait.value = Math.max(0, result.waitMs ?? 0);
  return result;
}

/** The screens lock at once; the core signs the user out and saves. */
export async function lock(): Promise<void> {
  showLocked();
  appState.phase.value = 'locked';
  try {
    applySnapshot(await call('lock', {}));
  } catch {
    // The screen is locked either way; the core's own timer locks it too.
  }
}
