import type { WorkingCopy } from './workingCopy';

interface CopyFieldProps {
  label: string;
  name: string;
  copy: WorkingCopy;
  onEdit: (changes: WorkingCopy) => void;
  placeholder?: string;
  maxLength?: number;
  ltr?: boolean;
  /** A number field with this minimum. */
  min?: number;
  wide?: boolean;
}

/** One field of the working copy, stored as typed. */
export function CopyField({ label, name, copy, onEdit, placeholder, maxLength, ltr, min, wide }: CopyFieldProps) {
  const common = {
    name,
    value: copy[name] ?? '',
    placeholder,
    dir: ltr ? 'ltr' : undefined,
    onInput: (e: Event) => onEdit({ [name]: (e.currentTarget as HTMLInputElement).value }),
  } as const;
  return (
    <label class={wide ? 'field span-2' : 'field'}>
      <span>{label}</span>
      {min === undefined ? <input type="text" maxLength={maxLength} {...common} /> : <input type="number" min={min} {...common} />}
    </label>
  );
}
