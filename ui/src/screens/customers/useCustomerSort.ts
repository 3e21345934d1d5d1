import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CustomerSort } from '../../bridge/commands';
import { asCustomerSort, DEFAULT_CUSTOMER_SORT } from './customerForm';

const SCREEN_KEY = 'customers';

/** The list's order, remembered on this machine. */
export function useCustomerSort(): [CustomerSort, (sort: CustomerSort) => void] {
  const [sort, setSort] = useState<CustomerSort>(DEFAULT_CUSTOMER_SORT);

  useEffect(() => {
    let current = true;
    call('loadSortChoice', { screen: SCREEN_KEY })
      .then((stored) => {
        if (current && stored) setSort(asCustomerSort(stored));
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, []);

  const choose = (next: CustomerSort) => {
    setSort(next);
    call('saveSortChoice', { screen: SCREEN_KEY, sort: next }).catch(() => {});
  };
  return [sort, choose];
}
