// Records of the reports commands. Cost and profit fields are absent for users who may not see costs.

export type ReportPeriodName = 'today' | 'yesterday' | 'week' | 'month' | 'year';

/** A named period, or local dates (YYYY-MM-DD, both included), or ISO instants (`to` excluded). */
export type ReportPeriodArgs = { period: ReportPeriodName } | { from: string; to: string };

export interface PeriodRange {
  from: string;
  to: string;
}

export interface ChannelFigures {
  salesCount: number;
  netSales: number;
  refunds: number;
  netRevenue: number;
  cogs?: number;
  grossProfit?: number;
  deliveryFees: number;
}

export interface OnlineBalances {
  receivable: number;
  receivableCount: number;
  payback: number;
  paybackCount: number;
  oldestDue: string | null;
}

export interface SalesSummary extends PeriodRange {
  salesCount: number;
  grossSales: number;
  discounts: number;
  netSales: number;
  tax: number;
  refunds: number;
  netRevenue: number;
  cogs?: number;
  grossProfit?: number;
  grossMarginBp?: number;
  expenses: number;
  netProfit?: number;
  averageBasket: number;
  byMethod: { cash: number; card: number; transfer: number; credit: number };
  byChannel: { shop: ChannelFigures; online: ChannelFigures };
  online: OnlineBalances;
  receivables: number;
  payables: number;
  inventory: { units: number; costValue?: number; retailValue: number };
}

export interface TopProductRow {
  product_id: string;
  name: string;
  qty: number;
  revenue: number;
  cost?: number;
  profit?: number;
}

export interface SellerRow {
  user_id: string;
  name: string;
  sales: number;
  total: number;
}

export interface DayRow {
  /** Local calendar date, YYYY-MM-DD. */
  day: string;
  total: number;
  count: number;
  online: number;
}
