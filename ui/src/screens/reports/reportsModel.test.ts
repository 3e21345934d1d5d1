import { describe, expect, it } from 'vitest';
import type { DayRow, SalesSummary } from '../../bridge/reportTypes';
import { chartBars, marginText, methodShare, MIN_BAR_PERCENT, showsChannels } from './reportsModel';

const day = (d: string, total: number, count: number, online = 0): DayRow => ({ day: d, total, count, online });

describe('reports layout', () => {
  it('writes the margin with one decimal and a point, halves upwards', () => {
    expect([2533, 2535, 0, 10000, -1234, 5].map(marginText)).toEqual(['25.3%', '25.4%', '0.0%', '100.0%', '-12.3%', '0.1%']);
  });

  it('scales bars to the best day, keeps empty days visible and stacks the website part', () => {
    const bars = chartBars([day('2026-05-01', 0, 0), day('2026-05-02', 20000, 3, 5000), day('2026-05-03', 10000, 1)]);
    expect(bars.map((b) => b.label)).toEqual(['1', '2', '3']);
    expect(bars[0]).toMatchObject({ shopHeight: MIN_BAR_PERCENT, onlineHeight: 0 });
    expect(bars[1]).toMatchObject({ shopHeight: 75, onlineHeight: 25 });
    expect(bars[2].shopHeight).toBe(50);
    expect(bars[1].hint).toBe('2026-05-02: 200,00 DH (3) · طلبات الموقع 50,00 DH');
    expect(bars[2].hint).toBe('2026-05-03: 100,00 DH (1)');
    // Only refunds: the scale stays at least one centime and no bar goes below the minimum.
    expect(chartBars([day('2026-05-04', -500, 1)])[0].shopHeight).toBe(MIN_BAR_PERCENT);
  });

  it('sizes method bars against net sales and shows the channels only when they matter', () => {
    expect(methodShare(2500, 10000)).toBe(25);
    expect(methodShare(2500, 0)).toBe(0);
    expect(methodShare(-100, 1000)).toBe(0);
    const summary = {
      byChannel: { online: { salesCount: 0 } },
      online: { receivable: 0, payback: 0 },
    } as unknown as SalesSummary;
    expect(showsChannels(summary, false)).toBe(false);
    expect(showsChannels(summary, true)).toBe(true);
    expect(showsChannels({ ...summary, online: { ...summary.online, payback: 300 } }, false)).toBe(true);
  });
});
