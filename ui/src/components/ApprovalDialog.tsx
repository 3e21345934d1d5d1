import { appState } from '../state/app';
import { approvalState, cancelApproval, permissionLabel, submitApprovalPin } from '../state/approval';
import { Icon } from './Icon';
import { PinPad } from './PinPad';

export function ApprovalDialog() {
  if (!approvalState.open.value) return null;
  const perm = approvalState.perm.value ?? '';
  const reason = approvalState.reason.value;
  return (
    <div class="modal-backdrop">
      <div class="modal approval" role="dialog" aria-modal="true" aria-label="موافقة المسؤول">
        <div class="approval-head">
          <span class="approval-icon">
            <Icon name="shield" size={26} />
          </span>
          <h2>موافقة المسؤول مطلوبة</h2>
        </div>
        <p class="approval-what">{reason ? `${permissionLabel(perm)} — ${reason}` : permissionLabel(perm)}</p>
        <p class="approval-who">الطلب من: {appState.actor.value?.name ?? ''}</p>
        <p class="approval-note">يدخل المسير أو المالك رقمه السري. تُسجَّل الموافقة باسمه في سجل العمليات.</p>
        <PinPad
          minLength={4}
          busy={approvalState.busy.value}
          error={approvalState.error.value}
          onSubmit={(pin) => void submitApprovalPin(pin)}
        />
        <button type="button" class="btn btn-ghost btn-block" onClick={cancelApproval}>
          إلغاء
        </button>
      </div>
    </div>
  );
}
