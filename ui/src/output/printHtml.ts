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
    try {
      frame.contentWindow?.focus();
      frame.contentWindow?.print();
    } finally {
      window.setTimeout(() => frame.remove(), PRINT_FRAME_LIFETIME_MS);
    }
  }, PRINT_DELAY_MS);
}
