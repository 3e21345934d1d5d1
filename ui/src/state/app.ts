import { signal } from '@preact/signals';
import type { Actor, AppSnapshot, Permission, Phase } from '../bridge';

export type ToastKind = 'info' | 'ok' | 'error';

export interface Toast {
  id: number;
  text: string;
  kind: ToastKind;
}

export interface DocFocus {
  type: string;
  id: string;
}

export const VERSION = __APP_VERSION__;

/** The program's state as the screens see it. Everything here is drawn; nothing is decided here. */
export const appState = {
  phase: signal<Phase>('boot'),
  error: signal(''),
  actor: signal<Actor | null>(null),
  screen: signal('pos'),
  docFocus: signal<DocFocus | null>(null),
  tick: signal(0),
  toasts: signal<Toast[]>([]),
  online: signal(typeof navigator === 'undefined' || navigator.onLine !== false),
  syncing: signal(false),
  pinWait: signal(0),

  // From the core's snapshot.
  storeName: signal(''),
  permissions: signal<readonly Permission[]>([]),
  lastError: signal<string | null>(null),
  lastSavedAt: signal<string | null>(null),
  version: signal(VERSION),
  paired: signal(false),
};

export function applySnapshot(snapshot: AppSnapshot): void {
  appState.phase.value = snapshot.phase;
  appState.error.value = snapshot.error ?? '';
  appState.actor.value = snapshot.phase === 'ready' ? (snapshot.actor ?? null) : null;
  appState.storeName.value = snapshot.storeName ?? '';
  appState.permissions.value = snapshot.phase === 'ready' ? (snapshot.permissions ?? []) : [];
  appState.lastError.value = snapshot.lastError ?? null;
  appState.lastSavedAt.value = snapshot.lastSavedAt ?? null;
  if (snapshot.version) appState.version.value = snapshot.version;
}

/** `actorCan`: the signed-in user holds the permission (an approver does not count). */
export function actorCan(perm: Permission): boolean {
  return appState.actor.value !== null && appState.permissions.value.includes(perm);
}
