import { useLayoutEffect, useRef } from 'preact/hooks';

/**
 * A ref for the field that takes the focus when its dialog opens. The autofocus attribute is not
 * enough: browsers ignore it while another field (the counter's search field) has the focus, and
 * the keys typed next would land behind the dialog.
 */
export function useFocusOnOpen<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useLayoutEffect(() => ref.current?.focus(), []);
  return ref;
}
