import type { CustomerSort } from '../bridge/commands';
import { ACCOUNT_SORTS } from './useAccountSort';

export function AccountSortSelect({ value, onChange }: { value: CustomerSort; onChange: (sort: CustomerSort) => void }) {
  return (
    <select
      class="toolbar-select"
      aria-label="الترتيب"
      value={value}
      onChange={(e) => onChange((e.currentTarget as HTMLSelectElement).value as CustomerSort)}
    >
      {ACCOUNT_SORTS.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
