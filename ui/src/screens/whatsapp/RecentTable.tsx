import type { WaRecentRow } from '../../bridge';
import { formatDateTime } from '../../format';
import { recentDetail, recentStatus, recentWhat } from './whatsappModel';

/** The last commands received by message and what became of them. */
export function RecentTable({ rows }: { rows: readonly WaRecentRow[] }) {
  return (
    <div class="table-wrap wa-recent">
      <table class="data-table">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>العملية</th>
            <th>من</th>
            <th>الحالة</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, i) => {
            const what = recentWhat(row);
            const detail = recentDetail(row);
            const status = recentStatus(row);
            return (
              <tr key={`${row.created_at}-${i}`}>
                <td class="num">{formatDateTime(row.created_at)}</td>
                <td>
                  <div class="wa-what">
                    {what.label}
                    {what.amount && ' '}
                    {what.amount && <bdi dir="ltr">{what.amount}</bdi>}
                    {what.name && ' '}
                    {what.name && <bdi>{what.name}</bdi>}
                  </div>
                  {detail && <div class="sub-note">{detail}</div>}
                </td>
                <td dir="auto">{row.payload?.by ?? ''}</td>
                <td>
                  <span class={`badge badge-${status.tone}`}>{status.label}</span>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
