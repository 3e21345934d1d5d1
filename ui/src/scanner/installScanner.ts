// Puts a ScanDetector in front of every field of the window: keys are seen in the capture phase,
// before any field or screen handler, and a recognised scan never reaches the focused field.

import { ScanDetector, type ScanDecision, type ScanOptions } from './ScanDetector';

/** Read by the on-screen keyboard to tell scanner bursts from touches. */
export const scanTimes = {
  /** When the last scan was delivered (event time base). */
  lastScanAt: -Infinity,
  /** When the last key of any burst arrived. */
  lastBurstAt: -Infinity,
};

export interface ScannerInstallation {
  /** Asked on every key: false turns the detector off (for example while a dialog is open). */
  enabled: () => boolean;
  onScan: (code: string) => void;
  options?: Partial<ScanOptions>;
}

type TextField = HTMLInputElement | HTMLTextAreaElement;

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'tel', 'url', 'email', 'password', 'number']);

function textField(element: Element | null): TextField | null {
  if (!element) return null;
  if (element.tagName === 'TEXTAREA') return element as HTMLTextAreaElement;
  if (element.tagName === 'INPUT' && TEXT_INPUT_TYPES.has((element as HTMLInputElement).type)) {
    return element as HTMLInputElement;
  }
  return null;
}

/** Some input types (number) have no selection and throw when asked for one. */
function selectionOf(field: TextField): [number, number] | null {
  try {
    const { selectionStart, selectionEnd } = field;
    return selectionStart === null || selectionEnd === null ? null : [selectionStart, selectionEnd];
  } catch {
    return null;
  }
}

function select(field: TextField, range: [number, number] | null): void {
  if (!range) return;
  try {
    field.setSelectionRange(range[0], range[1]);
  } catch {
    // No selection on this input type.
  }
}

function notifyInput(field: TextField): void {
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

interface RememberedField {
  field: TextField;
  value: string;
  selection: [number, number] | null;
}

function insertText(field: TextField, text: string): void {
  const selection = selectionOf(field);
  const value = field.value;
  if (!selection) {
    field.value = value + text;
  } else {
    const [start, end] = selection;
    field.value = value.slice(0, start) + text + value.slice(end);
    select(field, [start + text.length, start + text.length]);
  }
  notifyInput(field);
}

export function installScanner({ enabled, onScan, options }: ScannerInstallation): () => void {
  const detector = new ScanDetector(options);
  let remembered: RememberedField | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const stopTimer = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const deliverScan = (code: string, leaked: number) => {
    scanTimes.lastScanAt = detector.lastScanAt;
    const memo = remembered;
    remembered = null;
    if (memo && leaked > 0 && memo.field.value !== memo.value) {
      memo.field.value = memo.value;
      select(memo.field, memo.selection);
      notifyInput(memo.field);
    }
    onScan(code);
  };

  const replay = (text: string) => {
    remembered = null;
    const field = textField(document.activeElement);
    if (field) insertText(field, text);
  };

  const carryOut = (decision: ScanDecision) => {
    if (decision.type === 'scan') deliverScan(decision.code, decision.leaked);
    else if (decision.type === 'replay') replay(decision.text);
  };

  const onPause = () => {
    timer = undefined;
    carryOut(detector.end(performance.now()));
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (!enabled()) {
      detector.reset();
      remembered = null;
      stopTimer();
      return;
    }
    if (event.isComposing || event.keyCode === 229) return;

    const burstsBefore = detector.burstCount;
    const decision = detector.key({
      key: event.key,
      code: event.code,
      shiftKey: event.shiftKey,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      repeat: event.repeat,
      time: event.timeStamp,
    });
    if (decision.before) carryOut(decision.before);

    // This key began a burst: remember the field as it was before the key reaches it.
    if (detector.burstCount !== burstsBefore) {
      const field = textField(document.activeElement);
      remembered = field ? { field, value: field.value, selection: selectionOf(field) } : null;
    }

    if (detector.active) {
      scanTimes.lastBurstAt = event.timeStamp;
      stopTimer();
      timer = setTimeout(onPause, detector.options.maxPause);
    } else {
      stopTimer();
    }

    if (decision.type === 'swallow' || decision.type === 'scan') {
      event.preventDefault();
      event.stopPropagation();
    }
    carryOut(decision);
  };

  window.addEventListener('keydown', onKeyDown, true);
  return () => {
    window.removeEventListener('keydown', onKeyDown, true);
    stopTimer();
  };
}
