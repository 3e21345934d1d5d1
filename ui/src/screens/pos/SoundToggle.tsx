import { Icon } from '../../components/Icon';
import { soundsEnabled } from '../../state/sounds';
import { switchSounds } from '../../state/soundSwitch';

/** The counter's sound switch; it shows the shop's stored setting, read after sign-in. */
export function SoundToggle() {
  const on = soundsEnabled.value;
  return (
    <button
      type="button"
      class={on ? 'pos-tool' : 'pos-tool is-off'}
      aria-label="الأصوات"
      title={on ? 'إيقاف الأصوات' : 'تشغيل الأصوات'}
      aria-pressed={on}
      onClick={() => void switchSounds(!on)}
    >
      <Icon name={on ? 'volume' : 'mute'} size={22} />
    </button>
  );
}
