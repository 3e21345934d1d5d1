import type { DirectPaymentMethod } from '../bridge/commands';
import { amountInputText, formatMoney } from '../format';
import { runActionAsync } from '../state/actions';
import { PaymentRow } from './PaymentRow';
import { Stat } from './Stat';

interface AccountDebtProps {
  label: string;
  balance: number;
  amountLabel: string;
  button: string;
  doneMessage: string;
  /** Records the payment through the core, which judges the amount and method. */
  pay: (amount: number, method: DirectPaymentMethod) => Promise<unknown>;
}

/** An account's open balance and, while there is one, a payment towards it. */
export function AccountDebt({ label, balance, amountLabel, button, doneMessage, pay }: AccountDebtProps) {
  return (
    <div class="account-debt">
      <Stat label={label} value={formatMoney(balance)} tone={balance > 0 ? 'red' : undefined} />
      {balance > 0 && (
        <PaymentRow
          amountLabel={amountLabel}
          placeholder={amountInputText(balance)}
          button={button}
          onPay={async (amount, method) => (await runActionAsync(() => pay(amount, method), doneMessage)) !== undefined}
        />
      )}
    </div>
  );
}
