import { describe, expect, it } from 'vitest';
import type { WaRecentRow } from '../../bridge';
import { DEFAULT_PRESENTATION, presentationOf, recentDetail, recentStatus, recentWhat, roleBadge } from './whatsappModel';

const row = (over: Partial<WaRecentRow>): WaRecentRow => ({
  created_at: '2026-12-14T10:00:00Z',
  kind: 'expense',
  payload: {},
  status: 'applied',
  ...over,
});

describe('the history of commands', () => {
  it('names the operation with its amount through the money format, else the name carried', () => {
    const cases: [WaRecentRow, string, string | null][] = [
      [row({ kind: 'cash_in', payload: { amount: 50000, reason: 'فكة' } }), 'إدخال 500,00 DH', 'فكة'],
      [row({ kind: 'expense', payload: { amount: 45050, category: 'كهرباء وماء' } }), 'مصروف 450,50 DH', 'كهرباء وماء'],
      [row({ kind: 'expense', payload: { amount: 100, reason: 'ضو', category: 'كهرباء' } }), 'مصروف 1,00 DH', 'ضو'],
      [row({ kind: 'product', payload: { name: 'Huile Argan' } }), 'منتج Huile Argan', null],
      [row({ kind: 'supplier', payload: { name: 'Atlas', amount: null } }), 'مورد Atlas', null],
      [row({ kind: 'attach' }), 'صورة إثبات', null],
      [row({ kind: 'refund', payload: { reason: '  ' } }), 'refund', null],
    ];
    for (const [r, what, detail] of cases) {
      const w = recentWhat(r);
      expect([w.label, w.amount ?? w.name].filter(Boolean).join(' ')).toBe(what);
      expect(recentDetail(r)).toBe(detail);
    }
  });

  it('shows the state of each command, with the failure the platform gave', () => {
    expect(recentStatus(row({ status: 'applied' })).label).toBe('تطبقت');
    expect(recentStatus(row({ status: 'queued' })).label).toBe('كتسنى المزامنة');
    expect(recentStatus(row({ status: 'failed', result: 'الصندوق مسدود فالمحل: افتحه ثم أعد الطلب.' })).label).toBe(
      'الصندوق مسدود فالمحل: افتحه ثم أعد الطلب.',
    );
    expect(recentStatus(row({ status: 'failed' })).label).toBe('لم تُطبق');
  });

  it('gives the owner their badge and every other role the manager one', () => {
    expect([roleBadge('owner'), roleBadge('manager'), roleBadge('x')]).toEqual(['المالك', 'مسير', 'مسير']);
  });
});

describe('the presentation', () => {
  it('takes the platform wording where given and keeps ours elsewhere', () => {
    expect(presentationOf(null)).toEqual(DEFAULT_PRESENTATION);
    const p = presentationOf({ headline: 'عنوان', features: [] });
    expect(p.headline).toBe('عنوان');
    expect(p.subheadline).toBe(DEFAULT_PRESENTATION.subheadline);
    expect(p.features).toHaveLength(6);
    expect(presentationOf({ features: [{ icon: '⭐', title: 'واحد', text: 'نص' }] }).features).toEqual([
      { icon: '⭐', title: 'واحد', text: 'نص' },
    ]);
  });
});
