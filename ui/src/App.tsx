import { useEffect, useState } from 'preact/hooks';
import { ConfirmDialog } from './components/ConfirmDialog';
import { OnScreenKeyboard } from './components/keyboard';
import { PromptDialog } from './components/PromptDialog';
import { Toasts } from './components/Toasts';
import { LockScreen } from './screens/LockScreen';
import { NavigationShell } from './screens/NavigationShell';
import { SetupScreen } from './screens/SetupScreen';
import { StartupScreen } from './screens/StartupScreen';
import { appState } from './state/app';

export const STARTUP_MIN_MS = 1100;
export const STARTUP_FADE_MS = 260;

type Curtain = 'shown' | 'fading' | 'gone';

/** The start-up screen stays at least a moment after mounting, then fades out. */
function useStartupCurtain(): Curtain {
  const [curtain, setCurtain] = useState<Curtain>('shown');
  const [minimumPassed, setMinimumPassed] = useState(false);
  const booting = appState.phase.value === 'boot';

  useEffect(() => {
    const timer = window.setTimeout(() => setMinimumPassed(true), STARTUP_MIN_MS);
    return () => window.clearTimeout(timer);
  }, []);

  useEffect(() => {
    if (curtain === 'shown' && !booting && minimumPassed) setCurtain('fading');
  }, [booting, minimumPassed, curtain]);

  // Its own effect: the change to 'fading' re-runs the one above, whose clean-up would cancel this.
  useEffect(() => {
    if (curtain !== 'fading') return;
    const timer = window.setTimeout(() => setCurtain('gone'), STARTUP_FADE_MS);
    return () => window.clearTimeout(timer);
  }, [curtain]);

  return curtain;
}

function PhaseScreen() {
  switch (appState.phase.value) {
    case 'setup':
      return <SetupScreen />;
    case 'locked':
      return <LockScreen />;
    case 'ready':
      return <NavigationShell />;
    default:
      return null;
  }
}

export function App() {
  const curtain = useStartupCurtain();
  const phase = appState.phase.value;
  return (
    <>
      {phase === 'error' ? <StartupScreen /> : <PhaseScreen />}
      {phase !== 'error' && curtain !== 'gone' && <StartupScreen fading={curtain === 'fading'} />}
      <ConfirmDialog />
      <PromptDialog />
      <OnScreenKeyboard />
      <Toasts />
    </>
  );
}
