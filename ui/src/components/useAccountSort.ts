// The order of a list of accounts (customers, suppliers), remembered on this machine per screen.

import { useEffect, useState } from 'preact/hooks';
import { call } from '../bridge';
import type { CustomerSort } from '../bridge/commands';

export const ACCOUNT_SORTS: readonly { value: CustomerSort; label: string }[] = [
  { value: 'recent', label: 'الأحدث' },
  { value: 'old', label: 'الأقدم' },
  { value: 'balance', label: 'الأكثر ديناً' },
  { value: 'name', label: 'الاسم' },
];

export const DEFAULT_ACCOUNT_SORT: CustomerSort = 'recent';

export function asAccountSort(value: string | null | undefined): CustomerSort {
  return ACCOUNT_SORTS.some((s) => s.value === value) ? (value as CustomerSort) : DEFAULT_ACCOUNT_SORT;
}

export function useAccountSort(screen: string): [CustomerSort, (sort: CustomerSort) => void] {
  const [sort, setSort] = useState<CustomerSort>(DEFAULT_ACCOUNT_SORT);

  useEffect(() => {
    let current = true;
    call('loadSortChoice', { screen })
      .then((stored) => {
        if (current && stored) setSort(asAccountSort(stored));
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [screen]);

  const choose = (next: CustomerSort) => {
    setSort(next);
    call('saveSortChoice', { screen, sort: next }).catch(() => {});
  };
  return [sort, choose];
}
