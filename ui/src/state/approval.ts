import { signal } from '@preact/signals';
import { call, errorMessage, type Actor, type Permission } from '../bridge';
import { runActionAsync } from './actions';
import { actorCan, appState } from './app';

export interface Approval {
  ticket: string;
  approver: Actor;
}

export const PERMISSION_LABELS: Partial<Record<Permission, string>> = {
  discount: 'خصم يتجاوز الحد',
  refund: 'إرجاع',
  cash_moves: 'إدخال / إخراج نقود',
  expenses: 'تسجيل مصروف',
  documents: 'فاتورة رسمية',
  view_costs: 'عرض التكلفة',
  reports: 'التقارير',
};

export function permissionLabel(perm: Permission | string): string {
  return PERMISSION_LABELS[perm as Permission] ?? perm;
}

/** What the approval dialog shows. */
export const approvalState = {
  open: signal(false),
  perm: signal<Permission | null>(null),
  reason: signal(''),
  error: signal(''),
  busy: signal(false),
};

let pending: ((answer: Approval | undefined) => void) | undefined;

function answer(value: Approval | undefined): void {
  const resolve = pending;
  pending = undefined;
  resolve?.(value);
}

/** Asks a manager or owner for a PIN; resolves to the ticket and approver, or undefined when cancelled. */
export function requestApproval(perm: Permission, reason: string): Promise<Approval | undefined> {
  answer(undefined);
  approvalState.perm.value = perm;
  approvalState.reason.value = reason;
  approvalState.error.value = '';
  approvalState.busy.value = false;
  approvalState.open.value = true;
  return new Promise((resolve) => {
    pending = resolve;
  });
}

export function cancelApproval(): void {
  approvalState.open.value = false;
  approvalState.busy.value = false;
  approvalState.perm.value = null;
  answer(undefined);
}

/** The dialog's PIN pad: the core checks the PIN (with the shared lock-out) and issues a ticket. */
export async function submitApprovalPin(pin: string): Promise<void> {
  const perm = approvalState.perm.value;
  if (!perm || !appState.actor.value || !pending || approvalState.busy.value) return;
  const waitingFor = pending;
  approvalState.error.value = '';
  approvalState.busy.value = true;
  try {
    const result = await call('approve', { perm, reason: approvalState.reason.value, pin });
    if (pending !== waitingFor) return; // cancelled or replaced meanwhile
    if (result.ok) {
      approvalState.open.value = false;
      approvalState.perm.value = null;
      answer({ ticket: result.ticket, approver: result.approver });
    } else {
      approvalState.error.value = result.message;
    }
  } catch (e) {
    if (pending === waitingFor) approvalState.error.value = errorMessage(e);
  } finally {
    if (pending === waitingFor || pending === undefined) approvalState.busy.value = false;
  }
}

/**
 * Runs a guarded action, directly when the signed-in user holds `perm`, else after a manager's
 * PIN; the action gets the approval ticket to pass to the core. Returns undefined when the request
 * was cancelled or the action failed.
 */
export async function withApproval<T>(
  perm: Permission,
  reason: string,
  action: (approval?: string) => Promise<T>,
  okMessage?: string,
): Promise<T | undefined> {
  if (actorCan(perm)) return runActionAsync(() => action(undefined), okMessage);
  const approval = await requestApproval(perm, reason);
  if (!approval) return undefined;
  return runActionAsync(() => action(approval.ticket), okMessage);
}
