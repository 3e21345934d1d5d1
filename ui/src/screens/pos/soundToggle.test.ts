// @vitest-environment happy-dom
import { h, render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { setSoundOptions } from '../../state/sounds';
import { loadSoundSetting } from '../../state/soundSwitch';
import { SoundToggle } from './SoundToggle';

let stored: string;
let root: HTMLElement;

beforeEach(() => {
  stored = '0';
  installFakeCore({
    getSetting: () => stored,
    saveSettings: ({ values }) => {
      stored = values.sound_enabled;
      return null;
    },
  });
  setSoundOptions(true);
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  setTransport(undefined);
});

const button = () => root.querySelector('button')!;

describe('sound switch', () => {
  it('shows the stored setting once it is read after sign-in, though the counter was drawn first', async () => {
    render(h(SoundToggle, {}), root);
    expect(button().getAttribute('aria-pressed')).toBe('true');
    await loadSoundSetting();
    await vi.waitFor(() => expect(button().getAttribute('aria-pressed')).toBe('false'));
    expect(button().title).toBe('تشغيل الأصوات');

    button().click();
    await vi.waitFor(() => expect(button().getAttribute('aria-pressed')).toBe('true'));
    expect(stored).toBe('1');
  });
});
