import { signal } from '@preact/signals';

export type StockTab = 'quantities' | 'movements' | 'receiving' | 'stocktake';

/** The tab the stock screen shows when it opens next (another screen's shortcut to receiving goods). */
export const nextStockTab = signal<StockTab | null>(null);
