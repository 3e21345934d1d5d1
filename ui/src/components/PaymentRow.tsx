import { useState } from 'preact/hooks';
import type { DirectPaymentMethod } from '../bridge/commands';
import { DIRECT_METHOD_CHOICES, parseAmount } from '../format';
import { Icon } from './Icon';

interface PaymentRowProps {
  /** The amount field's accessible name. */
  amountLabel: string;
  placeholder: string;
  button: string;
  /** Records the payment (centimes as typed); true when recorded, which empties the field. */
  onPay: (amount: number, method: DirectPaymentMethod) => Promise<boolean>;
}

/** An amount, a method and a button: a payment towards a debt, judged by the core. */
export function PaymentRow({ amountLabel, placeholder, button, onPay }: PaymentRowProps) {
  const [amount, setAmount] = useState('');
  const [method, setMethod] = useState<DirectPaymentMethod>('cash');
  const [busy, setBusy] = useState(false);

  const pay = async () => {
    if (busy || amount.trim() === '') return;
    setBusy(true);
    try {
      if (await onPay(parseAmount(amount), method)) setAmount('');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="payment-row">
      <input
        type="text"
        inputMode="decimal"
        class="num-input"
        aria-label={amountLabel}
        placeholder={placeholder}
        value={amount}
        onInput={(e) => setAmount((e.currentTarget as HTMLInputElement).value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') void pay();
        }}
      />
      <select
        aria-label="الطريقة"
        value={method}
        onChange={(e) => setMethod((e.currentTarget as HTMLSelectElement).value as DirectPaymentMethod)}
      >
        {DIRECT_METHOD_CHOICES.map((m) => (
          <option key={m.value} value={m.value}>
            {m.label}
          </option>
        ))}
      </select>
      <button type="button" class="btn btn-primary" disabled={busy || amount.trim() === ''} onClick={() => void pay()}>
        <Icon name="wallet" />
        {button}
      </button>
    </div>
  );
}
