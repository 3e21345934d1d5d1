import { useState } from 'preact/hooks';
import { call, errorMessage, type WaContactRole } from '../../bridge';

/** Phone, name and role of a new allowed number. */
export function ContactAddRow({ onAdded }: { onAdded: () => void }) {
  const [phone, setPhone] = useState('');
  const [name, setName] = useState('');
  const [role, setRole] = useState<WaContactRole>('manager');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const add = async () => {
    setBusy(true);
    setError(null);
    try {
      await call('waAddContact', { phone, name, role });
      setPhone('');
      setName('');
      setRole('manager');
      onAdded();
    } catch (e) {
      setError(errorMessage(e) || 'رقم غير صالح');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="wa-add">
      <div class="wa-add-row">
        <input
          class="wa-add-phone"
          type="tel"
          dir="ltr"
          placeholder="06XXXXXXXX"
          aria-label="الهاتف"
          value={phone}
          onInput={(e) => setPhone(e.currentTarget.value)}
        />
        <input
          type="text"
          placeholder="الاسم"
          aria-label="الاسم"
          value={name}
          maxLength={60}
          onInput={(e) => setName(e.currentTarget.value)}
        />
        <select aria-label="الدور" value={role} onChange={(e) => setRole(e.currentTarget.value as WaContactRole)}>
          <option value="manager">مسير</option>
          <option value="owner">المالك</option>
        </select>
        <button type="button" class="btn btn-primary" disabled={phone.trim() === '' || busy} onClick={add}>
          إضافة
        </button>
      </div>
      {error && (
        <p class="form-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
