import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import { Icon } from '../../components/Icon';
import { parseAmount } from '../../format';
import { runActionAsync } from '../../state/actions';
import { kickDrawer } from './kickDrawer';

/** No session is open: the float in the drawer opens one. */
export function OpenSessionCard() {
  const [amount, setAmount] = useState('');
  const [busy, setBusy] = useState(false);

  const open = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const session = await runActionAsync(
        () => call('openSession', { openingCash: parseAmount(amount) }),
        'تم فتح الصندوق',
      );
      if (session === undefined) return;
      setAmount('');
      kickDrawer();
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card open-session">
      <h2 class="card-title">
        <Icon name="drawer" size={22} />
        افتح الصندوق لبدء البيع
      </h2>
      <p class="muted">أدخل المبلغ الموجود في الدرج الآن (الفكة).</p>
      <div class="open-session-row">
        <input
          type="text"
          inputMode="decimal"
          class="num-input"
          aria-label="مبلغ الافتتاح"
          placeholder="0,00"
          value={amount}
          onInput={(e) => setAmount((e.currentTarget as HTMLInputElement).value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void open();
          }}
        />
        <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void open()}>
          فتح
        </button>
      </div>
    </section>
  );
}
