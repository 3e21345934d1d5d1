// The lines of the drawer's figures, shared by the open session's cards and the closing report.

import type { MethodTotals, SessionSummary } from '../../bridge/commands';

export interface FigureLine {
  label: string;
  amount: number;
}

const METHODS: readonly { key: keyof MethodTotals; label: string }[] = [
  { key: 'cash', label: 'نقداً' },
  { key: 'card', label: 'بطاقة' },
  { key: 'transfer', label: 'تحويل' },
  { key: 'credit', label: 'كريدي' },
];

export function methodLines(summary: SessionSummary): FigureLine[] {
  return METHODS.map((m) => ({ label: m.label, amount: summary.byMethod[m.key] ?? 0 }));
}

/** How the drawer's cash moved since the float; website collections only when there were any. */
export function cashFlowLines(summary: SessionSummary): FigureLine[] {
  const lines: FigureLine[] = [
    { label: 'رصيد الافتتاح', amount: summary.openingCash },
    { label: '+ تسديد ديون نقداً', amount: summary.customerPaymentsCash },
  ];
  if (summary.onlineCash !== 0) lines.push({ label: '+ تحصيل طلبات الموقع', amount: summary.onlineCash });
  lines.push(
    { label: '+ إدخال', amount: summary.cashIn },
    { label: '- إخراج (يشمل المشتريات)', amount: summary.cashOut },
    { label: '- مصاريف نقدية', amount: summary.cashExpenses },
    { label: '- إرجاع نقدي', amount: summary.cashRefunds },
  );
  return lines;
}
