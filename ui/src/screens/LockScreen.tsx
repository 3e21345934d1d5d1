import { useEffect, useRef, useState } from 'preact/hooks';
import { errorMessage } from '../bridge';
import { Mark } from '../components/Mark';
import { PinPad } from '../components/PinPad';
import { waitMessage, WRONG_PIN_MESSAGE } from '../components/pinPadModel';
import { useClock } from '../components/useClock';
import { formatClock, formatLongDate } from '../format';
import { appState } from '../state/app';
import { signIn } from '../state/session';

export function LockScreen() {
  const now = useClock();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const waitTimer = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(waitTimer.current), []);

  const submit = async (pin: string) => {
    setBusy(true);
    setError('');
    let refusal;
    try {
      const result = await signIn(pin);
      if (result === true) return;
      refusal = result;
    } catch (e) {
      setError(errorMessage(e));
      setBusy(false);
      return;
    }
    if (refusal.waitMs > 0) {
      // The pad stays disabled for the whole lock-out.
      setError(waitMessage(refusal.waitMs));
      waitTimer.current = window.setTimeout(() => {
        setBusy(false);
        setError('');
      }, refusal.waitMs);
      return;
    }
    setError(refusal.message || WRONG_PIN_MESSAGE);
    setBusy(false);
  };

  return (
    <div class="lock">
      <section class="lock-identity">
        <div class="lock-brand">
          <Mark size="lg" />
          <h1 class="lock-store">{appState.storeName.value}</h1>
        </div>
        <div class="lock-time">
          <div class="lock-clock" dir="ltr">
            {formatClock(now)}
          </div>
          <div class="lock-date">{formatLongDate(now)}</div>
        </div>
        <footer class="lock-footer">
          <span>Qasirola POS</span>
          <span dir="ltr">v{appState.version.value}</span>
          <span>🔒 البيانات مشفّرة على هذا الجهاز</span>
        </footer>
      </section>
      <section class="lock-card card">
        <h2>تسجيل الدخول</h2>
        <p class="muted">أدخل رقمك السري</p>
        <PinPad minLength={4} busy={busy} error={error} onSubmit={(pin) => void submit(pin)} />
      </section>
    </div>
  );
}
