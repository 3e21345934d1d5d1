import { call, type SyncStatus } from '../bridge';
import { appState } from '../state/app';
import { useLoad } from './useLoad';

/** The link's status, read again after each action, each pass and each change of the network. */
export function useSyncStatus(): SyncStatus | null {
  const [status] = useLoad<SyncStatus | null>(
    () => call('syncStatus', {}),
    [appState.syncing.value, appState.online.value],
    null,
  );
  return status;
}
