import { useEffect, useState } from 'preact/hooks';
import { call } from '../bridge';
import type { ProductSort } from '../bridge/commands';

export const SORT_OPTIONS: readonly { value: ProductSort; label: string }[] = [
  { value: 'recent', label: 'الأحدث' },
  { value: 'old', label: 'الأقدم' },
  { value: 'name', label: 'الاسم' },
];

function asSort(value: string | null | undefined): ProductSort {
  return value === 'recent' || value === 'old' ? value : 'name';
}

/** A list's sort choice, remembered on this machine under the screen's key. */
export function useSortChoice(screen: string): [ProductSort, (sort: ProductSort) => void] {
  const [sort, setSort] = useState<ProductSort>('name');

  useEffect(() => {
    let current = true;
    call('loadSortChoice', { screen })
      .then((stored) => {
        if (current && stored) setSort(asSort(stored));
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [screen]);

  const choose = (next: ProductSort) => {
    setSort(next);
    call('saveSortChoice', { screen, sort: next }).catch(() => {});
  };
  return [sort, choose];
}
