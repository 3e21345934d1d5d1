import { useEffect, useState } from 'preact/hooks';
import { appState } from '../state/app';

/**
 * Loads data for a screen and loads it again whenever `deps` change or an action succeeds
 * (the app's tick). Answers that arrive after a newer request are dropped.
 */
export function useLoad<T>(load: () => Promise<T>, deps: readonly unknown[], initial: T): [T, boolean] {
  const [data, setData] = useState<T>(initial);
  const [loading, setLoading] = useState(true);
  const tick = appState.tick.value;

  useEffect(() => {
    let current = true;
    setLoading(true);
    load()
      .then((value) => {
        if (current) setData(value);
      })
      .catch(() => {})
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [tick, ...deps]);

  return [data, loading];
}
