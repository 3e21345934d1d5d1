import type { BlindSessionSummary } from '../../bridge/commands';

/** What a cashier sees of the open drawer: how many sales, never the cash it should hold. */
export function BlindCount({ summary }: { summary: BlindSessionSummary }) {
  return (
    <div class="cash-figures">
      <div class="stat">
        <span class="stat-label">عدد المبيعات</span>
        <span class="stat-value" dir="ltr">
          {summary.salesCount}
        </span>
      </div>
      <div class="stat blind-note">
        <span class="stat-label">🔒 العدّ الأعمى</span>
        <p>عند الإغلاق عدّ النقود وأدخل المبلغ: المبلغ المتوقع والفرق يطلع عليهما المسير والمالك فقط.</p>
      </div>
    </div>
  );
}
