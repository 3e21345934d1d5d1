import { signal } from '@preact/signals';
import {
  call,
  errorMessage,
  type Actor,
  type ApprovedArgs,
  type CommandArgs,
  type CommandResult,
  type GuardedCommandName,
  type Permission,
} from '../bridge';
import { runActionAsync } from './actions';
import { actorCan, appState } from './app';
import { ERROR_TOAST_MS, toast } from './toasts';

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

/** What the approval dialog shows: the permission and reason as the core words them. */
export const approvalState = {
  open: signal(false),
  perm: signal<Permission | null>(null),
  reason: signal(''),
  error: signal(''),
  busy: signal(false),
};

/** The call the PIN is asked for; the ticket is valid for it alone. */
let asked: { cmd: GuardedCommandName; args: object } | undefined;
let pending: ((answer: Approval | undefined) => void) | undefined;
let requests = 0;

function answer(value: Approval | undefined): void {
  const resolve = pending;
  pending = undefined;
  resolve?.(value);
}

/**
 * Asks a manager or owner for a PIN for one call of a guarded command (its arguments without the
 * ticket); resolves to the ticket and approver, or undefined when cancelled or when the core refuses
 * the call before anyone is asked (its message is then shown).
 */
export async function requestApproval<K extends GuardedCommandName>(
  cmd: K,
  args: ApprovedArgs<K>,
): Promise<Approval | undefined> {
  answer(undefined);
  asked = undefined;
  approvalState.open.value = false;
  const request = ++requests;
  let subject;
  try {
    subject = await call('approvalSubject', { cmd, args });
  } catch (e) {
    if (request === requests) toast(errorMessage(e), 'error', ERROR_TOAST_MS);
    return undefined;
  }
  if (request !== requests) return undefined; // a newer request came meanwhile
  asked = { cmd, args };
  approvalState.perm.value = subject.perm;
  approvalState.reason.value = subject.reason;
  approvalState.error.value = '';
  approvalState.busy.value = false;
  approvalState.open.value = true;
  return new Promise((resolve) => {
    pending = resolve;
  });
}

export function cancelApproval(): void {
  requests += 1;
  asked = undefined;
  approvalState.open.value = false;
  approvalState.busy.value = false;
  approvalState.perm.value = null;
  answer(undefined);
}

/** The dialog's PIN pad: the core checks the PIN (with the shared lock-out) and issues a ticket. */
export async function submitApprovalPin(pin: string): Promise<void> {
  const request = asked;
  if (!request || !appState.actor.value || !pending || approvalState.busy.value) return;
  const waitingFor = pending;
  approvalState.error.value = '';
  approvalState.busy.value = true;
  try {
    const result = await call('approve', { ...request, pin });
    if (pending !== waitingFor) return; // cancelled or replaced meanwhile
    if (result.ok) {
      asked = undefined;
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
 * Runs one call of a guarded command, directly when the signed-in user holds `perm`, else after a
 * manager's PIN for that very call. Returns undefined when the request was cancelled or the
 * command failed.
 */
export async function withApproval<K extends GuardedCommandName>(
  perm: Permission,
  cmd: K,
  args: ApprovedArgs<K>,
  okMessage?: string,
): Promise<CommandResult<K> | undefined> {
  const send = (approval?: string) =>
    call(cmd, (approval ? { ...args, approval } : args) as CommandArgs<K>);
  if (actorCan(perm)) return runActionAsync(() => send(), okMessage);
  const approval = await requestApproval(cmd, args);
  if (!approval) return undefined;
  return runActionAsync(() => send(approval.ticket), okMessage);
}
