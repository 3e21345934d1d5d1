import { appState } from '../state/app';
import { openScreen, visibleScreens } from '../state/screens';
import { Icon } from './Icon';
import { useOnlineDueCount } from './useOnlineDueCount';

export function Rail() {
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
          {s.id === 'online' && onlineDue > 0 && <span class="rail-badge">{onlineDue}</span>}
        </button>
      ))}
    </nav>
  );
}
