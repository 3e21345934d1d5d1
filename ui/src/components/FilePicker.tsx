import { Icon } from './Icon';

interface FilePickerProps {
  accept: string;
  label: string;
  file: File | null;
  onChange: (file: File | null) => void;
}

/** A file field drawn in the program's own words, whatever the browser's language. */
export function FilePicker({ accept, label, file, onChange }: FilePickerProps) {
  return (
    <label class="file-picker">
      <input
        type="file"
        accept={accept}
        aria-label={label}
        onChange={(e) => onChange((e.currentTarget as HTMLInputElement).files?.[0] ?? null)}
      />
      <span class="file-picker-btn">
        <Icon name="upload" />
        اختيار ملف
      </span>
      <span class={file ? 'file-picker-name' : 'file-picker-name is-empty'} dir="auto">
        {file ? file.name : 'لم يتم اختيار أي ملف'}
      </span>
    </label>
  );
}
