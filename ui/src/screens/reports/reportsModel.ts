// How the reports screen lays out what the core computed: tabs, the margin's text, the chart's bar
// heights and hover texts, the method bars and when the channel section shows. No figure is made here.
import type { DayRow, ReportPeriodName, SalesSummary } from '../../bridge/reportTypes';
import { formatMoney } from '../../format';

export const REPORT_PERIODS: readonly { id: ReportPeriodName; label: string }[] = [
  { id: 'today', label: 'اليوم' },
  { id: 'yesterday', label: 'أمس' },
  { id: 'week', label: 'هذا الأسبوع' },
  { id: 'month', label: 'هذا الشهر' },
  { id: 'year', label: 'هذه السنة' },
];

export const CHART_DAYS = 14;
export const TOP_SHOWN = 10;
export const TOP_ONLINE_SHOWN = 5;
export const STOCK_ALERTS_SHOWN = 8;

/** Basis points as a percentage with one decimal and a decimal point: 2533 gives "25.3%". */
export function marginText(bp: number): string {
  const sign = bp < 0 ? '-' : '';
  const tenths = Math.floor((Math.abs(bp) + 5) / 10);
  return `${sign}${Math.floor(tenths / 10)}.${tenths % 10}%`;
}

export interface ChartBar {
  day: string;
  label: string;
  /** Heights in percent of the chart. */
  shopHeight: number;
  onlineHeight: number;
  hint: string;
}

/** The smallest bar, so an empty day still shows where it stands. */
export const MIN_BAR_PERCENT = 2;

export function chartBars(days: readonly DayRow[]): ChartBar[] {
  const scale = Math.max(1, ...days.map((d) => d.total));
  return days.map((d) => {
    const shop = Math.max(d.total - d.online, 0);
    const online = Math.max(d.online, 0);
    const hint = `${d.day}: ${formatMoney(d.total)} (${d.count})` + (online > 0 ? ` · طلبات الموقع ${formatMoney(online)}` : '');
    return {
      day: d.day,
      label: String(Number(d.day.slice(8, 10))),
      shopHeight: Math.max((shop / scale) * 100, MIN_BAR_PERCENT),
      onlineHeight: online > 0 ? (online / scale) * 100 : 0,
      hint,
    };
  });
}

export const METHOD_ORDER = ['cash', 'card', 'transfer', 'credit'] as const;

/** Width of a method's bar in percent of the period's net sales; 0 with no sales. */
export function methodShare(amount: number, netSales: number): number {
  if (netSales <= 0) return 0;
  return Math.min(Math.max((amount / netSales) * 100, 0), 100);
}

/** The shop-and-website section: for a paired till, or when the website sold or money is with the delivery company. */
export function showsChannels(summary: SalesSummary, paired: boolean): boolean {
  return paired || summary.byChannel.online.salesCount > 0 || summary.online.receivable !== 0 || summary.online.payback !== 0;
}

/** Refunds are written as what they take away. */
export function refundsText(refunds: number): string {
  return refunds === 0 ? formatMoney(0) : `-${formatMoney(refunds)}`;
}

export const profitTone = (value: number): 'green' | 'red' => (value >= 0 ? 'green' : 'red');
