import { useState } from 'preact/hooks';
import { runActionAsync } from '../state/actions';
import { Icon } from './Icon';
import { Modal } from './Modal';

/** The fields every account has, as typed. */
export interface AccountForm {
  name: string;
  phone: string;
  note: string;
}

/** A field a kind of account adds between the phone and the note. */
export interface AccountFormField<Form> {
  key: keyof Form & string;
  label: string;
  inputMode?: 'decimal' | 'numeric';
  className?: string;
  placeholder?: string;
}

interface AccountEditDialogProps<Form extends AccountForm> {
  title: string;
  initial: () => Form;
  extraFields?: readonly AccountFormField<Form>[];
  /** Saves through the core, which judges the fields. */
  save: (form: Form) => Promise<unknown>;
  onClose: () => void;
}

/** The form of a new or existing account (customer, supplier); closes once the core has saved it. */
export function AccountEditDialog<Form extends AccountForm>({
  title,
  initial,
  extraFields = [],
  save,
  onClose,
}: AccountEditDialogProps<Form>) {
  const [form, setForm] = useState<Form>(initial);
  const [busy, setBusy] = useState(false);
  const field = (key: keyof Form & string) => ({
    value: form[key] as string,
    onInput: (e: Event) => setForm((f) => ({ ...f, [key]: (e.currentTarget as HTMLInputElement).value })),
  });

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    try {
      const id = await runActionAsync(() => save(form), 'تم الحفظ');
      if (id !== undefined) onClose();
    } finally {
      setBusy(false);
    }
  };

  const footer = (
    <button type="button" class="btn btn-primary" disabled={busy} onClick={() => void submit()}>
      <Icon name="check" />
      حفظ
    </button>
  );

  return (
    <Modal title={title} onClose={onClose} footer={footer}>
      <div class="form">
        <label class="field">
          <span>الاسم</span>
          <input type="text" {...field('name')} />
        </label>
        <label class="field">
          <span>الهاتف</span>
          <input type="text" inputMode="tel" class="code-input" {...field('phone')} />
        </label>
        {extraFields.map((x) => (
          <label key={x.key} class="field">
            <span>{x.label}</span>
            <input type="text" inputMode={x.inputMode} class={x.className} placeholder={x.placeholder} {...field(x.key)} />
          </label>
        ))}
        <label class="field">
          <span>ملاحظة</span>
          <input type="text" {...field('note')} />
        </label>
      </div>
    </Modal>
  );
}
