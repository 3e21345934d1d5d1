import { useEffect, useState } from 'preact/hooks';
import { errorMessage } from '../bridge';
import { ERROR_TOAST_MS, toast } from '../state/toasts';

/**
 * A page the core draws, drawn again whenever `key` changes: after `delayMs` of quiet, so that
 * typing in a form does not ask for a page at every key. A page that cannot be drawn says why.
 */
export function useDrawnPage(draw: () => Promise<string>, key: string, delayMs = 0): string {
  const [html, setHtml] = useState('');
  useEffect(() => {
    let current = true;
    const timer = window.setTimeout(() => {
      draw()
        .then((text) => {
          if (current) setHtml(text);
        })
        .catch((error: unknown) => {
          if (current) toast(errorMessage(error), 'error', ERROR_TOAST_MS);
        });
    }, delayMs);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [key]);
  return html;
}
