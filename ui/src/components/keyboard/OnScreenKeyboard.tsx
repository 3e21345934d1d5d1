import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { KeyboardKey } from './KeyboardKey';
import { KeyboardStrip } from './KeyboardStrip';
import { pressKey, publishHeight } from './keyboard';
import { keyCaption, keyWidth, layoutRows, rowUnits } from './layouts';
import { osk } from './oskState';
import './keyboard.css';

/** Holding backspace repeats it after this long, then at this pace. */
export const REPEAT_DELAY_MS = 420;
export const REPEAT_EVERY_MS = 55;
/** A pressed key stays lit this long after the finger lifts. */
export const PRESSED_AFTER_MS = 90;

/** Publishes the drawn height while open, so that the screens make room for the keyboard. */
function usePublishedHeight(open: boolean) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!open || !element) return;
    const measure = () => publishHeight(element.offsetHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => {
      observer.disconnect();
      publishHeight(0);
    };
  }, [open]);
  return ref;
}

/** Backspace repeat and the lingering highlight of the pressed key. */
function usePressing() {
  const [pressed, setPressed] = useState<string | null>(null);
  const timers = useRef({ repeatDelay: 0, repeat: 0, unlight: 0 });

  const stopRepeat = () => {
    window.clearTimeout(timers.current.repeatDelay);
    window.clearInterval(timers.current.repeat);
  };

  const press = (id: string, token: string) => {
    stopRepeat();
    window.clearTimeout(timers.current.unlight);
    setPressed(id);
    pressKey(token);
    if (token !== '{bksp}') return;
    timers.current.repeatDelay = window.setTimeout(() => {
      timers.current.repeat = window.setInterval(() => pressKey('{bksp}'), REPEAT_EVERY_MS);
    }, REPEAT_DELAY_MS);
  };

  const release = () => {
    stopRepeat();
    window.clearTimeout(timers.current.unlight);
    timers.current.unlight = window.setTimeout(() => setPressed(null), PRESSED_AFTER_MS);
  };

  useEffect(() => {
    // A finger lifted anywhere ends a repeat, even off the keyboard.
    window.addEventListener('pointerup', release);
    window.addEventListener('pointercancel', release);
    return () => {
      window.removeEventListener('pointerup', release);
      window.removeEventListener('pointercancel', release);
      stopRepeat();
      window.clearTimeout(timers.current.unlight);
    };
  }, []);

  return { pressed, press, release };
}

/** The one keyboard of the program, docked at the bottom of the window while a field needs it. */
export function OnScreenKeyboard() {
  const open = osk.open.value;
  const ref = usePublishedHeight(open);
  const { pressed, press, release } = usePressing();
  if (!open) return null;

  const layout = osk.layout.value;
  const lang = osk.lang.value;
  const caps = osk.caps.value;
  const rows = layoutRows(layout, osk.shift.value, osk.numVariant.value);
  const units = rowUnits(rows, layout);
  const classes = ['osk', `osk-layout-${layout}`, osk.large.value ? 'is-large' : ''].filter(Boolean).join(' ');

  return (
    <div
      ref={ref}
      class={classes}
      role="group"
      aria-label="لوحة المفاتيح"
      data-layout={layout}
      data-num={layout === 'num' ? osk.numVariant.value : undefined}
      data-shift={osk.shift.value ? (caps ? 'caps' : 'once') : 'off'}
      // Nothing on the keyboard may take the focus from the field.
      onPointerDown={(e) => e.preventDefault()}
      onMouseDown={(e) => e.preventDefault()}
      onPointerLeave={release}
    >
      <KeyboardStrip />
      <div class="osk-rows" dir="ltr">
        {rows.map((keys, r) => (
          <div class="osk-row" key={`${layout}-${r}`}>
            {keys.map((token, k) => {
              const id = `${r}:${k}`;
              return (
                <KeyboardKey
                  key={id}
                  token={token}
                  caption={keyCaption(token, lang, caps)}
                  basis={`calc(${keyWidth(token, layout)} * 100% / ${units} - var(--osk-gap))`}
                  pressed={pressed === id}
                  locked={token === '{shift}' && osk.shift.value}
                  onPress={(t) => press(id, t)}
                />
              );
            })}
          </div>
        ))}
      </div>
    </div>
  );
}
