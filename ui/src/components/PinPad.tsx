import { useLayoutEffect, useRef, useState } from 'preact/hooks';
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
  const [digits, setDigitsState] = useState('');
  const [pressed, setPressed] = useState<string | null>(null);
  const highlightTimer = useRef<number | undefined>(undefined);

  // Keys can arrive faster than the pad redraws: the digits live in a ref, the state only draws them.
  const digitsRef = useRef('');
  const setDigits = (next: string) => {
    digitsRef.current = next;
    setDigitsState(next);
  };
  const props = useRef({ busy, minLength, onSubmit });
  props.current = { busy, minLength, onSubmit };

  const highlight = (id: string) => {
    setPressed(id);
    window.clearTimeout(highlightTimer.current);
    highlightTimer.current = window.setTimeout(() => setPressed(null), KEY_HIGHLIGHT_MS);
  };

  const apply = (key: PadKey) => {
    const { busy: isBusy, minLength: min, onSubmit: submit } = props.current;
    const current = digitsRef.current;
    if (key.kind === 'digit') {
      highlight(key.digit);
      setDigits(pressDigit(current, key.digit, isBusy));
    } else if (key.kind === 'delete') {
      highlight('del');
      setDigits(deleteDigit(current));
    } else if (canSubmit(current, min, isBusy)) {
      highlight('ok');
      setDigits('');
      submit(current);
    }
  };

  // Listens from the first frame: a PIN typed as soon as the pad shows loses no digit.
  useLayoutEffect(() => {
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
