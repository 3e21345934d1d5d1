import { call } from '../bridge';
import { useLoad } from './useLoad';

/** How many website orders the delivery company still owes money for; 0 while not `shown`. */
export function useOnlineDueCount(shown: boolean): number {
  const [count] = useLoad(
    () => (shown ? call('onlineBalances', {}).then((b) => b.receivableCount) : Promise.resolve(0)),
    [shown],
    0,
  );
  return shown ? count : 0;
}
