import { afterEach, describe, expect, it } from 'vitest';

type Call = [string, ...unknown[]];

function installFakeAudio(now = 10) {
  const calls: Call[] = [];
  const param = (name: string) => ({
    setValueAtTime: (v: number, t: number) => calls.push([`${name}.set`, v, t]),
    exponentialRampToValueAtTime: (v: number, t: number) => calls.push([`${name}.ramp`, v, t]),
  });
  class FakeContext {
    currentTime = now;
    state = 'running';
    destination = {};
    createOscillator() {
      const osc = {
        type: '',
        frequency: param('freq'),
        connect: (g: unknown) => g,
        start: (t: number) => calls.push(['start', osc.type, t]),
        stop: (t: number) => calls.push(['stop', t]),
      };
      return osc;
    }
    createGain() {
      return { gain: param('gain'), connect: () => undefined };
    }
  }
  (globalThis as any).AudioContext = FakeContext;
  return calls;
}

afterEach(() => {
  delete (globalThis as any).AudioContext;
});

describe('sounds', () => {
  it('plays the tones with their envelope, and nothing when switched off', async () => {
    const calls = installFakeAudio(10);
    const { SOUNDS, applySoundSetting, setSoundOptions } = await import('./sounds');
    applySoundSetting('0');
    SOUNDS.ok();
    expect(calls).toEqual([]);

    applySoundSetting('1');
    setSoundOptions(undefined, 0.5);
    SOUNDS.error();
    const close = (n: number) => expect.closeTo(n, 9);
    expect(calls).toEqual([
      ['freq.set', 220, 10],
      ['gain.set', 0.0001, 10],
      ['gain.ramp', close(0.25 * 0.5 * 0.5), close(10.008)],
      ['gain.ramp', 0.0001, close(10.14)],
      ['start', 'sawtooth', 10],
      ['stop', close(10.16)],
      ['freq.set', 180, close(10.17)],
      ['gain.set', 0.0001, close(10.17)],
      ['gain.ramp', close(0.0625), close(10.178)],
      ['gain.ramp', 0.0001, close(10.35)],
      ['start', 'sawtooth', close(10.17)],
      ['stop', close(10.37)],
    ]);
  });
});
