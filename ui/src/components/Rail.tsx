import { appState } from '../state/app';
import { COMING_SOON } from '../screens/PlaceholderScreen';
import { openScreen, visibleScreens, type ScreenId } from '../state/screens';
import { Icon } from './Icon';
import { useOnlineDueCount } from './useOnlineDueCount';

interface RailProps {
  /** Screens this version does not have yet: their buttons say so. */
  comingSoon: (id: ScreenId) => boolean;
}

export function Rail({ comingSoon }: RailProps) {
  const screens = visibleScreens(appState.actor.value, appState.permissions.value, appState.paired.value);
  const current = appState.screen.value;
  const onlineDue = useOnlineDueCount(screens.some((s) => s.id === 'online'));
  return (
    <nav class="rail" aria-label="الشاشات">
      {screens.map((s) => (
        <button
          type="button"
          class={s.id === current ? 'rail-btn is-current' : 'rail-btn'}
          aria-current={s.id === current ? 'page' : undefined}
          onClick={() => openScreen(s.id)}
        >
          <Icon name={s.icon} size={22} />
          <span>{s.label}</span>
          {comingSoon(s.id) && <small class="rail-soon">{COMING_SOON}</small>}
          {s.id === 'online' && onlineDue > 0 && <span class="rail-badge">{onlineDue}</span>}
        </button>
      ))}
    </nav>
  );
}
