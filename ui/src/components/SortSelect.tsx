import type { ProductSort } from '../bridge/commands';
import { SORT_OPTIONS } from './useSortChoice';

export function SortSelect({ value, onChange }: { value: ProductSort; onChange: (sort: ProductSort) => void }) {
  return (
    <select
      class="toolbar-select"
      aria-label="الترتيب"
      value={value}
      onChange={(e) => onChange((e.currentTarget as HTMLSelectElement).value as ProductSort)}
    >
      {SORT_OPTIONS.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
