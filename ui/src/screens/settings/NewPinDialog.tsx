import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { UserRow } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { runActionAsync } from '../../state/actions';

/** "رقم سري جديد: {name}". */
export function NewPinDialog({ user, onClose }: { user: UserRow; onClose: () => void }) {
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);

  const save = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const done = await runActionAsync(() => call('changeUserPin', { userId: user.id, pin }), 'تم تغيير الرقم السري');
      if (done !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal
      title={<>رقم سري جديد: <bdi>{user.name}</bdi></>}
      label={`رقم سري جديد: ${user.name}`}
      onClose={onClose}
      footer={
        <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void save()}>
          حفظ
        </button>
      }
    >
      <form
        class="form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <input
          type="password"
          name="pin"
          inputMode="numeric"
          autocomplete="off"
          maxLength={8}
          placeholder="4 إلى 8 أرقام"
          aria-label="الرقم السري الجديد"
          value={pin}
          onInput={(e) => setPin((e.currentTarget as HTMLInputElement).value)}
        />
      </form>
    </Modal>
  );
}
