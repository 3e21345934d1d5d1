import { call } from '../../bridge';
import type { CustomerRow } from '../../bridge/commands';
import { useLoad } from '../../components/useLoad';

export interface CustomerValues {
  customerId: string;
  name: string;
  phone: string;
  address: string;
  ice: string;
  issueDate: string;
}

interface CustomerFieldsProps {
  values: CustomerValues;
  onChange: (changes: Partial<CustomerValues>) => void;
}

function TextField({ label, value, onInput, maxLength, ltr }: { label: string; value: string; onInput: (text: string) => void; maxLength?: number; ltr?: boolean }) {
  return (
    <label class="field">
      <span>{label}</span>
      <input
        type="text"
        value={value}
        maxLength={maxLength}
        dir={ltr ? 'ltr' : undefined}
        onInput={(e) => onInput((e.currentTarget as HTMLInputElement).value)}
      />
    </label>
  );
}

/** Who the document is for: a registered customer copied in, or typed by hand; and its date. */
export function CustomerFields({ values, onChange }: CustomerFieldsProps) {
  const [customers] = useLoad(() => call('listCustomers', {}), [], [] as CustomerRow[]);
  const linkedMissing = values.customerId !== '' && !customers.some((c) => c.id === values.customerId);

  function choose(id: string) {
    const customer = customers.find((c) => c.id === id);
    if (customer) onChange({ customerId: customer.id, name: customer.name, phone: customer.phone ?? '' });
    else onChange({ customerId: '' });
  }

  return (
    <div class="grid-2 document-customer">
      <label class="field">
        <span>زبون مسجل</span>
        <select value={values.customerId} onChange={(e) => choose((e.currentTarget as HTMLSelectElement).value)}>
          <option value="">— زبون جديد —</option>
          {linkedMissing && <option value={values.customerId}>{values.name}</option>}
          {customers.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </label>
      <TextField label="اسم الزبون / الشركة" value={values.name} onInput={(name) => onChange({ name })} />
      <TextField label="الهاتف" value={values.phone} ltr onInput={(phone) => onChange({ phone })} />
      <TextField label="العنوان" value={values.address} onInput={(address) => onChange({ address })} />
      <TextField label="ICE الزبون" value={values.ice} ltr maxLength={15} onInput={(ice) => onChange({ ice })} />
      <label class="field">
        <span>التاريخ</span>
        <input
          type="date"
          value={values.issueDate}
          onInput={(e) => onChange({ issueDate: (e.currentTarget as HTMLInputElement).value })}
        />
      </label>
    </div>
  );
}
