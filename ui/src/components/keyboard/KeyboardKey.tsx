import { BLANK_KEY, isFunctionKey } from './layouts';

interface KeyboardKeyProps {
  token: string;
  caption: string;
  /** Share of the row's width, as a CSS length. */
  basis: string;
  pressed: boolean;
  /** Caps lock shows on the shift key. */
  locked?: boolean;
  onPress: (token: string) => void;
}

/** One key. It acts on pointer-down, which never moves the focus away from the field. */
export function KeyboardKey({ token, caption, basis, pressed, locked, onPress }: KeyboardKeyProps) {
  if (token === BLANK_KEY) {
    return <span class="osk-key is-blank" style={{ flexBasis: basis }} aria-hidden="true" />;
  }
  const kind = isFunctionKey(token) ? ` is-fn osk-${token.slice(1, -1)}` : '';
  const state = `${pressed ? ' is-pressed' : ''}${locked ? ' is-locked' : ''}`;
  return (
    <button
      type="button"
      tabIndex={-1}
      class={`osk-key${kind}${state}`}
      style={{ flexBasis: basis }}
      data-key={token}
      onPointerDown={(e) => {
        e.preventDefault();
        // A touch is captured by the key it starts on; released, a finger sliding off the
        // keyboard is seen leaving it (which ends a held backspace).
        const key = e.currentTarget as HTMLElement;
        if (key.hasPointerCapture?.(e.pointerId)) key.releasePointerCapture(e.pointerId);
        onPress(token);
      }}
    >
      {caption}
    </button>
  );
}
