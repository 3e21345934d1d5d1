import { call } from '../../bridge';
import type { DocumentType } from '../../bridge/documentTypes';
import { Stat } from '../../components/Stat';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { todayUtc, yearCountLabel } from './documentsModel';

const NO_TOTALS = { count: 0, total: 0, paid: 0, unpaid: 0 };

/** This year's count and totals of the tab's documents, cancelled ones left out by the core. */
export function YearCards({ type }: { type: DocumentType }) {
  // The year of a new document's issue date (today in UTC).
  const year = Number(todayUtc().slice(0, 4));
  const [totals] = useLoad(() => call('documentYearTotals', { type, year }), [type, year], NO_TOTALS);
  return (
    <div class="stat-grid">
      <Stat label={yearCountLabel(type, year)} value={totals.count} />
      <Stat label="المجموع مع الضريبة" value={formatMoney(totals.total)} />
      {type === 'invoice' && <Stat label="غير مؤدى" value={formatMoney(totals.unpaid)} />}
    </div>
  );
}
