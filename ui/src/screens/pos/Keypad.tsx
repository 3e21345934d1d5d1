import { KEYPAD_ROWS, type KeypadKey } from './paymentModel';

const LABELS: Partial<Record<KeypadKey, string>> = { del: 'مسح', clear: 'C' };

export function Keypad({ onPress }: { onPress: (key: KeypadKey) => void }) {
  return (
    <div class="keypad" role="group" aria-label="لوحة الأرقام" dir="ltr">
      {KEYPAD_ROWS.flat().map((key) => (
        <button
          key={key}
          type="button"
          class={`keypad-key keypad-${key === ',' ? 'comma' : key}`}
          aria-label={key === 'del' ? 'مسح' : undefined}
          onClick={() => onPress(key)}
        >
          {key === 'del' ? '⌫' : (LABELS[key] ?? key)}
        </button>
      ))}
    </div>
  );
}
