// Receipts, reports and documents print through the print dialog of an invisible frame.

export const PRINT_DELAY_MS = 150;
export const PRINT_FRAME_LIFETIME_MS = 1500;

export function printHtml(html: string): void {
  if (!html) return;
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  Object.assign(frame.style, {
    position: 'fixed',
    insetInlineStart: '-10000px',
    insetBlockStart: '-10000px',
    width: '0',
    height: '0',
    border: '0',
  });
  document.body.appendChild(frame);
  const doc = frame.contentDocument;
  if (!doc) {
    frame.remove();
    return;
  }
  doc.open();
  doc.write(html);
  doc.close();
  window.setTimeout(() => {
    // The frame takes the keyboard to print; the scanner types into this window, so the keyboard
    // comes back to what had it (or to whatever the user went to meanwhile) once printing is done.
    const before = document.activeElement;
    try {
      frame.contentWindow?.focus();
      frame.contentWindow?.print();
    } finally {
      window.focus();
      if (document.activeElement === frame) {
        if (before instanceof HTMLElement && before !== frame && before.isConnected) before.focus({ preventScroll: true });
        else frame.blur();
      }
      window.setTimeout(() => frame.remove(), PRINT_FRAME_LIFETIME_MS);
    }
  }, PRINT_DELAY_MS);
}
