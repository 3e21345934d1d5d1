import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { SaleChannel, SaleRow } from '../../bridge/commands';
import { SearchBox } from '../../components/SearchBox';
import { SegmentedChoice } from '../../components/SegmentedChoice';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { appState } from '../../state/app';
import { SaleDialog } from './SaleDialog';
import { PERIODS, periodRange, salesCards, SALES_SHOWN, STATUS_LABELS, STATUS_TONES, type PeriodName } from './salesModel';

const CHANNELS: readonly { id: SaleChannel | ''; label: string }[] = [
  { id: '', label: 'الكل' },
  { id: 'shop', label: 'المحل' },
  { id: 'online', label: 'طلبات الموقع' },
];

function SaleStatusCell({ sale }: { sale: SaleRow }) {
  return (
    <span class="status-cell">
      <span class={`badge badge-sm badge-${STATUS_TONES[sale.status] ?? 'grey'}`}>{STATUS_LABELS[sale.status] ?? sale.status}</span>
      {sale.credit > 0 && <span class="badge badge-sm badge-grey">كريدي</span>}
      {sale.channel === 'online' && sale.remote_order_id !== null && (
        <span class="badge badge-sm badge-brand">طلب موقع #{sale.remote_order_id}</span>
      )}
    </span>
  );
}

/** The sales tab of the sales history: counter sales and imported website orders. */
export function SalesTab() {
  const [period, setPeriod] = useState<PeriodName>('today');
  const [channel, setChannel] = useState<SaleChannel | ''>('');
  const [search, setSearch] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);
  const paired = appState.paired.value;

  const [rows, loading] = useLoad(
    () => {
      const range = periodRange(period);
      return call('searchSales', {
        from: range?.from ?? null,
        to: range?.to ?? null,
        channel: paired && channel ? channel : null,
        search: search.trim() || null,
        limit: SALES_SHOWN,
      });
    },
    [period, channel, search, paired],
    [] as SaleRow[],
  );
  const cards = salesCards(rows);

  return (
    <>
      <div class="toolbar">
        <SegmentedChoice label="الفترة" choices={PERIODS} current={period} onChoose={setPeriod} />
        {paired && (
          <SegmentedChoice label="القناة" choices={CHANNELS} current={channel} onChoose={setChannel} />
        )}
        <SearchBox placeholder="رقم الفاتورة، الطلب أو الزبون" value={search} onInput={setSearch} />
      </div>

      <div class="stat-grid">
        <div class="stat">
          <span class="stat-label">عدد الفواتير</span>
          <span class="stat-value">{cards.count}</span>
        </div>
        <div class="stat">
          <span class="stat-label">الصافي بعد المرتجعات</span>
          <span class="stat-value" dir="ltr">
            {formatMoney(cards.net)}
          </span>
        </div>
        <div class="stat">
          <span class="stat-label">متوسط السلة</span>
          <span class="stat-value" dir="ltr">
            {formatMoney(cards.average)}
          </span>
        </div>
      </div>

      <div class="table-wrap">
        <table class="data-table sales-table">
          <thead>
            <tr>
              <th>#</th>
              <th>التاريخ</th>
              <th>البائع</th>
              <th>الزبون</th>
              <th>الإجمالي</th>
              <th>الحالة</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 && !loading && (
              <tr>
                <td class="empty" colSpan={6}>
                  لا توجد فواتير في هذه الفترة
                </td>
              </tr>
            )}
            {rows.map((sale) => (
              <tr key={sale.id} class="is-clickable" onClick={() => setOpenId(sale.id)}>
                <td class="num">
                  <strong>#{sale.number}</strong>
                </td>
                <td class="num">
                  <span dir="ltr">{formatDateTime(sale.created_at)}</span>
                </td>
                <td>
                  <bdi>{sale.user_name || '—'}</bdi>
                </td>
                <td>
                  <bdi>{sale.customer_name || '—'}</bdi>
                </td>
                <td class="num">
                  <strong dir="ltr">{formatMoney(sale.total)}</strong>
                  {sale.refunded_total > 0 && (
                    <span class="sub-note tone-red">
                      مرجع <span dir="ltr">{formatMoney(sale.refunded_total)}</span>
                    </span>
                  )}
                </td>
                <td>
                  <SaleStatusCell sale={sale} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {openId && <SaleDialog saleId={openId} onClose={() => setOpenId(null)} />}
    </>
  );
}
