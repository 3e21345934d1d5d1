import { useEffect, useRef } from 'preact/hooks';
import { installScanner } from '../scanner';

/** Any dialog, the approval dialog included, is open above the screen. */
export const dialogOpen = () => document.querySelector('.modal-backdrop') !== null;

/**
 * Scanner reads go to `onScan` while the calling component is shown and no dialog is open. The
 * latest `onScan` is called, so it may read the component's current state.
 */
export function useScanner(onScan: (code: string) => void): void {
  const latest = useRef(onScan);
  latest.current = onScan;
  useEffect(() => installScanner({ enabled: () => !dialogOpen(), onScan: (code) => latest.current(code) }), []);
}
