import { call } from '../bridge';
import { runActionAsync } from './actions';
import { applySoundSetting, setSoundOptions, SOUNDS } from './sounds';

/** Reads the shop's sound switch after sign-in; a failure leaves sounds as they are. */
export async function loadSoundSetting(): Promise<void> {
  try {
    applySoundSetting(await call('getSetting', { key: 'sound_enabled' }));
  } catch {
    // Keep the current choice.
  }
}

/** The counter screen's switch: stored for the shop, and `ok` plays when sounds come back on. */
export async function switchSounds(on: boolean): Promise<void> {
  const saved = await runActionAsync(() => call('saveSettings', { values: { sound_enabled: on ? '1' : '0' } }));
  if (saved === undefined) return;
  setSoundOptions(on);
  if (on) SOUNDS.ok();
}
