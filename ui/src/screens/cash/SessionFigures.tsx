import type { SessionSummary } from '../../bridge/commands';
import { formatMoney } from '../../format';
import { FigureList } from './FigureList';
import { cashFlowLines, methodLines } from './summaryLines';

function Figure({ label, value, strong }: { label: string; value: number; strong?: boolean }) {
  return (
    <div class={strong ? 'stat stat-strong' : 'stat'}>
      <span class="stat-label">{label}</span>
      <span class="stat-value" dir="ltr">
        {formatMoney(value)}
      </span>
    </div>
  );
}

/** The open drawer's figures, for users who see the cash it should hold. */
export function SessionFigures({ summary }: { summary: SessionSummary }) {
  return (
    <>
      <div class="cash-figures">
        <Figure label={`المبيعات (${summary.salesCount})`} value={summary.grossSales} />
        <Figure label="النقود المتوقعة في الدرج" value={summary.expectedCash} strong />
        <Figure label={`المرتجعات (${summary.returnsCount})`} value={summary.refunds} />
      </div>
      <div class="cash-panels">
        <section class="card cash-panel">
          <h3 class="panel-title">حسب طريقة الأداء</h3>
          <FigureList lines={methodLines(summary)} />
        </section>
        <section class="card cash-panel">
          <h3 class="panel-title">حركة النقود</h3>
          <FigureList lines={cashFlowLines(summary)} />
        </section>
      </div>
    </>
  );
}
