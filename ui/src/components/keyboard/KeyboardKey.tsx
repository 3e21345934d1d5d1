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
        onPress(token);
      }}
    >
      {caption}
    </button>
  );
}
