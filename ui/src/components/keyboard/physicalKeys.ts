// Tells a person typing on a real keyboard from a barcode scanner's burst: a key with no other key
// within 40 ms of it, and no scan delivered around it, was typed by hand.

/** How long after a key the decision is made: the rest of a burst, or its scan, has come by then. */
export const PHYSICAL_KEY_DELAY_MS = 220;
/** Keys closer than this to another are part of a burst. */
export const BURST_NEIGHBOUR_MS = 40;
/** A scan delivered this long before the key (or later) accounts for it. */
export const SCAN_LEEWAY_MS = 5;
const REMEMBERED_KEYS = 8;

export class PhysicalKeyWatch {
  private times: number[] = [];

  record(time: number): void {
    this.times.push(time);
    if (this.times.length > REMEMBERED_KEYS) this.times.shift();
  }

  /** Decided `PHYSICAL_KEY_DELAY_MS` after the key at `time`, with the last scan's time. */
  typedByHand(time: number, lastScanAt: number): boolean {
    if (lastScanAt >= time - SCAN_LEEWAY_MS) return false;
    let self = false;
    for (const other of this.times) {
      if (other === time && !self) {
        self = true;
        continue;
      }
      if (Math.abs(other - time) <= BURST_NEIGHBOUR_MS) return false;
    }
    return true;
  }

  reset(): void {
    this.times = [];
  }
}
