import { describe, expect, it } from 'vitest';
import type { SessionSummary } from '../../bridge/commands';
import { cashFlowLines, methodLines } from './summaryLines';

const summary = (extra: Partial<SessionSummary> = {}): SessionSummary => ({
  sessionId: 's1',
  number: 3,
  openedAt: '2026-12-01T08:00:00.000Z',
  closedAt: null,
  openingCash: 20000,
  salesCount: 2,
  grossSales: 9000,
  discounts: 0,
  byMethod: { cash: 5000, card: 4000, transfer: 0, credit: 0 },
  returnsCount: 0,
  refunds: 0,
  cashRefunds: 300,
  customerPaymentsCash: 1000,
  onlineCash: 0,
  cashIn: 700,
  cashOut: 200,
  cashExpenses: 100,
  expectedCash: 26100,
  countedCash: null,
  difference: null,
  ...extra,
});

describe('drawer figures', () => {
  it('list the cash movements, with website collections only when there were any', () => {
    expect(cashFlowLines(summary()).map((l) => [l.label, l.amount])).toEqual([
      ['رصيد الافتتاح', 20000],
      ['+ تسديد ديون نقداً', 1000],
      ['+ إدخال', 700],
      ['- إخراج (يشمل المشتريات)', 200],
      ['- مصاريف نقدية', 100],
      ['- إرجاع نقدي', 300],
    ]);
    const withPayback = cashFlowLines(summary({ onlineCash: -450 }));
    expect(withPayback[2]).toEqual({ label: '+ تحصيل طلبات الموقع', amount: -450 });
  });

  it('label every payment method, none missing', () => {
    expect(methodLines(summary()).map((l) => `${l.label}:${l.amount}`)).toEqual([
      'نقداً:5000',
      'بطاقة:4000',
      'تحويل:0',
      'كريدي:0',
    ]);
  });
});
