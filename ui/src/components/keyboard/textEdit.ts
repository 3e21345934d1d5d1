// Edits the keyboard makes to a field's text, apart from the field itself. A field without
// selection support (number and e-mail inputs) is edited at its end.

export type Selection = [start: number, end: number];

export interface FieldText {
  value: string;
  /** Null when the field has no selection support. */
  selection: Selection | null;
}

export interface TextEdit {
  value: string;
  /** Where the caret goes; null for a field without selection support. */
  caret: number | null;
  /** The kind of the input notification, as a browser names it. */
  inputType: 'insertText' | 'insertLineBreak' | 'deleteContentBackward' | 'deleteContent';
  data: string | null;
}

/** Inserts `text` in place of the selection; null when the result would pass `maxLength` (< 0: none). */
export function insertText(field: FieldText, text: string, maxLength: number): TextEdit | null {
  const { value, selection } = field;
  const inputType = text === '\n' ? 'insertLineBreak' : 'insertText';
  let edit: TextEdit;
  if (selection) {
    const [start, end] = selection;
    edit = { value: value.slice(0, start) + text + value.slice(end), caret: start + text.length, inputType, data: text };
  } else {
    edit = { value: value + text, caret: null, inputType, data: text };
  }
  if (maxLength >= 0 && edit.value.length > maxLength) return null;
  return edit;
}

/** Deletes the selected text or the character before the caret; null when there is nothing to delete. */
export function deleteBackward(field: FieldText): TextEdit | null {
  const { value, selection } = field;
  const edit = (next: string, caret: number | null): TextEdit => ({
    value: next,
    caret,
    inputType: 'deleteContentBackward',
    data: null,
  });
  if (!selection) return value === '' ? null : edit(dropLastCharacter(value), null);
  const [start, end] = selection;
  if (start !== end) return edit(value.slice(0, start) + value.slice(end), start);
  if (start === 0) return null;
  // A character outside the basic plane is two code units.
  const before = [...value.slice(0, start)];
  before.pop();
  const head = before.join('');
  return edit(head + value.slice(start), head.length);
}

function dropLastCharacter(value: string): string {
  const chars = [...value];
  chars.pop();
  return chars.join('');
}

export function clearText(field: FieldText): TextEdit | null {
  if (field.value === '') return null;
  return { value: '', caret: field.selection ? 0 : null, inputType: 'deleteContent', data: null };
}

export const SECRET_DOT = '•';

/** What the keyboard's strip shows of the field: bullets for a password. */
export function previewText(value: string, secret: boolean): string {
  return secret ? SECRET_DOT.repeat([...value].length) : value;
}
