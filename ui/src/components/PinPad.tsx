import { useEffect, useRef, useState } from 'preact/hooks';
import {
  canSubmit,
  deleteDigit,
  dotCount,
  KEY_HIGHLIGHT_MS,
  padKeyOf,
  pressDigit,
  PIN_MIN_DIGITS,
  type PadKey,
} from './pinPadModel';

interface PinPadProps {
  minLength?: number;
  busy: boolean;
  error: string;
  onSubmit: (pin: string) => void;
}

const DIGIT_ROWS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'];

function isEditable(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  return !!el && (el.isContentEditable || el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT');
}

export function PinPad({ minLength = PIN_MIN_DIGITS, busy, error, onSubmit }: PinPadProps) {
  const [digits, setDigits] = useState('');
  const [pressed, setPressed] = useState<string | null>(null);
  const highlightTimer = useRef<number | undefined>(undefined);

  // The key handler reads the latest values without re-subscribing on every change.
  const latest = useRef({ digits, busy, minLength, onSubmit });
  latest.current = { digits, busy, minLength, onSubmit };

  const highlight = (id: string) => {
    setPressed(id);
    window.clearTimeout(highlightTimer.current);
    highlightTimer.current = window.setTimeout(() => setPressed(null), KEY_HIGHLIGHT_MS);
  };

  const apply = (key: PadKey) => {
    const now = latest.current;
    if (key.kind === 'digit') {
      highlight(key.digit);
      setDigits(pressDigit(now.digits, key.digit, now.busy));
    } else if (key.kind === 'delete') {
      highlight('del');
      setDigits(deleteDigit(now.digits));
    } else if (canSubmit(now.digits, now.minLength, now.busy)) {
      highlight('ok');
      setDigits('');
      now.onSubmit(now.digits);
    }
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey || isEditable(event.target)) return;
      const key = padKeyOf(event.key, event.code);
      if (!key) return;
      event.preventDefault();
      apply(key);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.clearTimeout(highlightTimer.current);
    };
  }, []);

  const dots = dotCount(digits, minLength);
  const keyClass = (id: string, extra = '') => `pin-key${extra}${pressed === id ? ' is-pressed' : ''}`;

  return (
    <div class="pin-pad">
      <div class={error ? 'pin-dots is-shaking' : 'pin-dots'} key={error} dir="ltr">
        {Array.from({ length: dots }, (_, i) => (
          <span class={i < digits.length ? 'pin-dot is-filled' : 'pin-dot'} />
        ))}
      </div>
      <div class="pin-error" role="alert">
        {error}
      </div>
      <div class="pin-keys" dir="ltr">
        {DIGIT_ROWS.map((d) => (
          <button type="button" class={keyClass(d)} disabled={busy} onClick={() => apply({ kind: 'digit', digit: d })}>
            {d}
          </button>
        ))}
        <button
          type="button"
          class={keyClass('del', ' pin-key-del')}
          aria-label="مسح"
          title="مسح"
          onClick={() => apply({ kind: 'delete' })}
        >
          ⌫
        </button>
        <button type="button" class={keyClass('0')} disabled={busy} onClick={() => apply({ kind: 'digit', digit: '0' })}>
          0
        </button>
        <button
          type="button"
          class={keyClass('ok', ' pin-key-ok')}
          disabled={!canSubmit(digits, minLength, busy)}
          onClick={() => apply({ kind: 'submit' })}
        >
          {busy ? '…' : 'دخول'}
        </button>
      </div>
    </div>
  );
}
