// Tells a barcode scanner's burst of keys from a person typing, from the keys' timestamps alone.
// Fed with key-down events; each key gets a decision that the installer carries out.

import { physicalChar } from './physicalKeys';
import { resolveScanCode } from './resolveScanCode';

export interface ScanOptions {
  /** Fewest characters before a terminator for a scan. */
  minLength: number;
  /** Largest average gap (ms) between the keys of a terminated scan. */
  maxAverageGap: number;
  /** A pause longer than this (ms) ends a burst. */
  maxPause: number;
  /** From this many buffered characters on, fast keys are withheld from the focused field. */
  interceptAfter: number;
  /** Largest average gap (ms) for withholding keys and for a scan without terminator. */
  interceptGap: number;
  /** Fewest characters for a scan without terminator. */
  suffixlessMinLength: number;
  /** A terminator this soon (ms) after a scan, with nothing buffered, is swallowed. */
  suffixGrace: number;
}

export const DEFAULT_SCAN_OPTIONS: Readonly<ScanOptions> = {
  minLength: 4,
  maxAverageGap: 50,
  maxPause: 150,
  interceptAfter: 3,
  interceptGap: 35,
  suffixlessMinLength: 6,
  suffixGrace: 120,
};

export interface ScanKeyEvent {
  key: string;
  code: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  repeat: boolean;
  time: number;
}

export interface BufferedKey {
  /** The character the key counts as in a code. */
  ch: string;
  phys: string;
  /** What the key types into a field, given back as it was when the key is withheld. */
  text: string;
  time: number;
  blocked: boolean;
}

export type ScanDecision = (
  | { type: 'pass' }
  | { type: 'swallow' }
  | { type: 'scan'; code: string; leaked: number }
  | { type: 'replay'; text: string }
) & {
  /** The decision for an earlier burst that this key closed, to be carried out first. */
  before?: ScanDecision;
};

export interface TakenBurst {
  typed: string;
  phys: string;
  blocked: string;
  leaked: number;
}

const MAX_BUFFERED = 64;

/** Names of keys that type nothing ("Shift", "ArrowLeft", "F5"), as opposed to the text a key types. */
const KEY_NAME = /^[A-Z][A-Za-z0-9]+$/;

/**
 * What a key adds to a burst: `ch` for the code, `text` for the field; null for keys that type
 * nothing. Some keys type two characters (lam-alef on B, Shift+B, Shift+G and Shift+T of the
 * Arabic layout): one key, so it counts as its physical character, else the code would lose it.
 */
function keyCharacters(key: string, phys: string): { ch: string; text: string } | null {
  if ([...key].length === 1) return { ch: key, text: key };
  if (key === 'Dead' || key === 'Unidentified') return phys ? { ch: phys, text: phys } : null;
  if (key === '' || KEY_NAME.test(key)) return null;
  return { ch: phys || key, text: key };
}

export class ScanDetector {
  readonly options: ScanOptions;
  private buffer: BufferedKey[] = [];
  lastScanAt = -Infinity;
  /** Grows each time a key starts a new burst, so the installer knows when to remember the field. */
  burstCount = 0;

  constructor(options: Partial<ScanOptions> = {}) {
    this.options = { ...DEFAULT_SCAN_OPTIONS, ...options };
  }

  get length(): number {
    return this.buffer.length;
  }

  get active(): boolean {
    return this.buffer.length > 0;
  }

  get blocking(): boolean {
    return this.buffer.some((k) => k.blocked);
  }

  get averageGap(): number {
    const n = this.buffer.length;
    if (n < 2) return 0;
    return (this.buffer[n - 1]!.time - this.buffer[0]!.time) / (n - 1);
  }

  get lastKeyAt(): number {
    return this.buffer.length ? this.buffer[this.buffer.length - 1]!.time : -Infinity;
  }

  key(event: ScanKeyEvent): ScanDecision {
    const o = this.options;
    let before: ScanDecision | undefined;
    if (this.active && event.time - this.lastKeyAt > o.maxPause) {
      const closed = this.end(this.lastKeyAt + o.maxPause);
      if (closed.type !== 'pass') before = closed;
    }
    const decide = (decision: ScanDecision): ScanDecision => (before ? { ...decision, before } : decision);

    if (event.key === 'Enter' || event.key === 'Tab') {
      if (this.length >= o.minLength && this.averageGap <= o.maxAverageGap) {
        const burst = this.take();
        this.lastScanAt = event.time;
        return decide({ type: 'scan', code: resolveScanCode(burst.typed, burst.phys), leaked: burst.leaked });
      }
      if (!this.active && !before && event.time - this.lastScanAt <= o.suffixGrace) {
        this.lastScanAt = -Infinity; // one terminator per scan
        return decide({ type: 'swallow' });
      }
      return decide(this.giveBack());
    }

    // Ctrl with Alt is AltGr on Windows layouts: an ordinary character key.
    const altGr = event.ctrlKey && event.altKey;
    const shortcut = event.metaKey || ((event.ctrlKey || event.altKey) && !altGr);
    if (shortcut || event.repeat) return decide(this.giveBack());

    const phys = physicalChar(event.code, event.shiftKey);
    const typed = keyCharacters(event.key, phys);
    // Shift, arrows, function keys and the like type nothing and leave the burst as it is.
    if (!typed) return decide({ type: 'pass' });

    if (!this.active) this.burstCount += 1;
    const buffered: BufferedKey = { ...typed, phys, time: event.time, blocked: false };
    this.buffer.push(buffered);
    if (this.buffer.length > MAX_BUFFERED) this.buffer.shift();
    if (this.blocking || (this.length >= o.interceptAfter && this.averageGap <= o.interceptGap)) {
      buffered.blocked = true;
      return decide({ type: 'swallow' });
    }
    return decide({ type: 'pass' });
  }

  /** Closes the buffered burst after a pause. */
  end(time: number): ScanDecision {
    const o = this.options;
    if (!this.active) return { type: 'pass' };
    if (this.length >= o.suffixlessMinLength && this.averageGap <= o.interceptGap) {
      const burst = this.take();
      this.lastScanAt = time;
      return { type: 'scan', code: resolveScanCode(burst.typed, burst.phys), leaked: burst.leaked };
    }
    return this.giveBack();
  }

  take(): TakenBurst {
    const keys = this.buffer;
    this.buffer = [];
    const withheld = keys.filter((k) => k.blocked);
    return {
      typed: keys.map((k) => k.ch).join(''),
      phys: keys.every((k) => k.phys !== '') ? keys.map((k) => k.phys).join('') : '',
      blocked: withheld.map((k) => k.text).join(''),
      leaked: keys.length - withheld.length,
    };
  }

  reset(): void {
    this.buffer = [];
  }

  /** Empties the buffer, giving back what was withheld. */
  private giveBack(): ScanDecision {
    const { blocked } = this.take();
    return blocked ? { type: 'replay', text: blocked } : { type: 'pass' };
  }
}
