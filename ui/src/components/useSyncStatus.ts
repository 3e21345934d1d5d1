import { useEffect } from 'preact/hooks';
import { call, type SyncStatus } from '../bridge';
import { appState } from '../state/app';
import { useLoad } from './useLoad';

/**
 * The link's status, read again after each action, each pass and each change of the network.
 * Each answer also tells the frame whether the till is paired (the rail's website-orders button).
 */
export function useSyncStatus(): SyncStatus | null {
  const [status] = useLoad<SyncStatus | null>(
    () => call('syncStatus', {}),
    [appState.syncing.value, appState.online.value],
    null,
  );
  useEffect(() => {
    if (status) appState.paired.value = status.paired;
  }, [status]);
  return status;
}
