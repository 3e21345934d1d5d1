// Figures and texts shared by the lists of accounts that carry a balance (customers, suppliers).

import { formatMoney } from '../format';

export interface AccountStats {
  count: number;
  /** Sum of the positive balances: what is owed. */
  debt: number;
  debtors: number;
}

export function accountStats(rows: readonly { balance: number }[]): AccountStats {
  let debt = 0;
  let debtors = 0;
  for (const r of rows) {
    if (r.balance > 0) {
      debt += r.balance;
      debtors += 1;
    }
  }
  return { count: rows.length, debt, debtors };
}

/** A debt raised shows with "+" in the debt colour; a debt paid off in the success colour. */
export function ledgerAmount(row: { amount: number }): { text: string; tone: 'red' | 'green' } {
  return row.amount > 0
    ? { text: `+${formatMoney(row.amount)}`, tone: 'red' }
    : { text: formatMoney(row.amount), tone: 'green' };
}
