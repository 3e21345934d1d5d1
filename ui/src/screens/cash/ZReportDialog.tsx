import type { SessionSummary } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { formatDateTime, formatMoney } from '../../format';
import { DifferenceBadge } from './DifferenceBadge';
import { FigureList } from './FigureList';
import { cashFlowLines, methodLines } from './summaryLines';

/** A closed session's stored report, as it was when the drawer was counted. */
export function ZReportDialog({ report, onClose }: { report: SessionSummary; onClose: () => void }) {
  const title = `تقرير Z — الصندوق #${report.number}`;
  return (
    <Modal title={title} onClose={onClose} wide>
      <p class="muted z-times">
        <span>
          الافتتاح: <span dir="ltr">{formatDateTime(report.openedAt)}</span>
        </span>
        <span>
          الإغلاق: <span dir="ltr">{formatDateTime(report.closedAt)}</span>
        </span>
      </p>
      <div class="cash-panels">
        <section class="cash-panel">
          <h3 class="panel-title">المبيعات</h3>
          <FigureList
            lines={[
              { label: `المبيعات (${report.salesCount})`, amount: report.grossSales },
              { label: 'الخصومات', amount: report.discounts },
              ...methodLines(report),
              { label: `المرتجعات (${report.returnsCount})`, amount: report.refunds },
            ]}
          />
        </section>
        <section class="cash-panel">
          <h3 class="panel-title">حركة النقود</h3>
          <FigureList lines={cashFlowLines(report)} />
        </section>
      </div>
      <dl class="figure-list z-totals">
        <div class="figure-line">
          <dt>النقود المتوقعة في الدرج</dt>
          <dd class="num" dir="ltr">
            {formatMoney(report.expectedCash)}
          </dd>
        </div>
        <div class="figure-line">
          <dt>المبلغ المعدود</dt>
          <dd class="num" dir="ltr">
            {formatMoney(report.countedCash)}
          </dd>
        </div>
        <div class="figure-line">
          <dt>الفرق</dt>
          <dd>
            <DifferenceBadge difference={report.difference ?? 0} />
          </dd>
        </div>
      </dl>
    </Modal>
  );
}
