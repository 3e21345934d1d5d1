// Short synthesised feedback sounds. Without an audio output they are skipped silently.

import { signal } from '@preact/signals';

type Wave = OscillatorType;

/** frequency (Hz), start offset (s), duration (s), waveform, level */
type Tone = readonly [f: number, s: number, d: number, w: Wave, l: number];

export const SOUND_TONES = {
  scan: [[1760, 0, 0.09, 'square', 0.45]],
  tick: [[1320, 0, 0.05, 'square', 0.3]],
  error: [
    [220, 0, 0.14, 'sawtooth', 0.5],
    [180, 0.17, 0.18, 'sawtooth', 0.5],
  ],
  warn: [
    [660, 0, 0.08, 'triangle', 1],
    [520, 0.1, 0.12, 'triangle', 1],
  ],
  sale: [
    [988, 0, 0.12, 'triangle', 1],
    [1319, 0.1, 0.14, 'triangle', 1],
    [1976, 0.22, 0.28, 'triangle', 0.8],
  ],
  ok: [
    [880, 0, 0.08, 'sine', 1],
    [1175, 0.09, 0.12, 'sine', 1],
  ],
} as const satisfies Record<string, readonly Tone[]>;

export type SoundName = keyof typeof SOUND_TONES;

const options = { volume: 0.5 };

/** Whether sounds play; a signal so that the counter's switch follows the shop's stored setting. */
export const soundsEnabled = signal(true);

export function setSoundOptions(enabled?: boolean, volume?: number): void {
  if (enabled !== undefined) soundsEnabled.value = enabled;
  if (volume !== undefined && Number.isFinite(volume)) options.volume = Math.min(1, Math.max(0, volume));
}

export function soundOptions(): { enabled: boolean; volume: number } {
  return { enabled: soundsEnabled.peek(), volume: options.volume };
}

let context: AudioContext | null | undefined;

function audio(): AudioContext | null {
  if (context === undefined) {
    try {
      const Ctor = globalThis.AudioContext ?? (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
      context = Ctor ? new Ctor() : null;
    } catch {
      context = null;
    }
  }
  if (context && context.state === 'suspended') void context.resume().catch(() => {});
  return context;
}

function playTone(ctx: AudioContext, [f, s, d, w, l]: Tone): void {
  const start = ctx.currentTime + s;
  const end = start + d;
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = w;
  osc.frequency.setValueAtTime(f, start);
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(Math.max(0.0001, 0.25 * options.volume * l), start + 0.008);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  osc.connect(gain).connect(ctx.destination);
  osc.start(start);
  osc.stop(end + 0.02);
}

function play(name: SoundName): void {
  if (!soundsEnabled.peek()) return;
  try {
    const ctx = audio();
    if (!ctx) return;
    for (const tone of SOUND_TONES[name]) playTone(ctx, tone);
  } catch {
    // No sound is better than a failing action.
  }
}

export const SOUNDS: Readonly<Record<SoundName, () => void>> = {
  scan: () => play('scan'),
  tick: () => play('tick'),
  error: () => play('error'),
  warn: () => play('warn'),
  sale: () => play('sale'),
  ok: () => play('ok'),
};

/** Follows the shop's `sound_enabled` setting: on unless it is "0". */
export function applySoundSetting(value: string | undefined | null): void {
  setSoundOptions(value !== '0');
}
