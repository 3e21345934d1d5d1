import { Icon } from './Icon';

/** A toolbar's search field, named by its placeholder. */
export function SearchBox({ placeholder, value, onInput }: { placeholder: string; value: string; onInput: (text: string) => void }) {
  return (
    <label class="search-box">
      <Icon name="search" />
      <input
        type="text"
        placeholder={placeholder}
        aria-label={placeholder}
        value={value}
        onInput={(e) => onInput((e.currentTarget as HTMLInputElement).value)}
      />
    </label>
  );
}
