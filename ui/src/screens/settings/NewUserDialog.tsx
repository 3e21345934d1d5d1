import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { Role } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { ROLE_LABELS } from '../../format/labels';
import { runActionAsync } from '../../state/actions';

const ROLES: readonly Role[] = ['cashier', 'manager', 'owner'];

/** "مستخدم جديد": stays open on a refusal, so the owner can correct it. */
export function NewUserDialog({ onClose }: { onClose: () => void }) {
  const [name, setName] = useState('');
  const [role, setRole] = useState<Role>('cashier');
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);

  const add = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const added = await runActionAsync(() => call('addUser', { name, role, pin }), 'تمت إضافة المستخدم');
      if (added !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal
      title="مستخدم جديد"
      onClose={onClose}
      footer={
        <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void add()}>
          إضافة
        </button>
      }
    >
      <form
        class="form"
        onSubmit={(e) => {
          e.preventDefault();
          void add();
        }}
      >
        <label class="field">
          <span>الاسم</span>
          <input type="text" name="name" value={name} onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <label class="field">
          <span>الدور</span>
          <select name="role" value={role} onChange={(e) => setRole((e.currentTarget as HTMLSelectElement).value as Role)}>
            {ROLES.map((r) => (
              <option key={r} value={r}>
                {ROLE_LABELS[r]}
              </option>
            ))}
          </select>
        </label>
        <label class="field">
          <span>الرقم السري</span>
          <input
            type="password"
            name="pin"
            inputMode="numeric"
            autocomplete="off"
            maxLength={8}
            value={pin}
            onInput={(e) => setPin((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
