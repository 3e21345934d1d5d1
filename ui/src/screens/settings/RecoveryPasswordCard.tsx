import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import { runActionAsync } from '../../state/actions';

/** A new recovery password protects the backups written from now on. */
export function RecoveryPasswordCard() {
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);

  const change = async () => {
    setBusy(true);
    try {
      const done = await runActionAsync(() => call('changeRecoveryPassword', { newPassword: password }), 'تم التغيير');
      if (done !== undefined) setPassword('');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div>
      <h3 class="card-subtitle">كلمة سر الاسترجاع</h3>
      <div class="with-button">
        <input
          type="password"
          name="recovery_password"
          autocomplete="new-password"
          placeholder="كلمة سر جديدة (8+)"
          value={password}
          onInput={(e) => setPassword((e.currentTarget as HTMLInputElement).value)}
        />
        <button type="button" class="btn btn-primary" disabled={busy || password.length < 8} onClick={() => void change()}>
          تغيير
        </button>
      </div>
    </div>
  );
}
