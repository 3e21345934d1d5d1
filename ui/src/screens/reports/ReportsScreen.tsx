import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { LowStockRow } from '../../bridge/commands';
import type { DayRow, ReportPeriodName, SalesSummary, SellerRow, TopProductRow } from '../../bridge/reportTypes';
import { SegmentedChoice } from '../../components/SegmentedChoice';
import { useLoad } from '../../components/useLoad';
import { formatMoney, paymentMethodLabel } from '../../format';
import { appState } from '../../state/app';
import { SalesChart } from './SalesChart';
import {
  CHART_DAYS,
  marginText,
  METHOD_ORDER,
  methodShare,
  profitTone,
  refundsText,
  REPORT_PERIODS,
  showsChannels,
  STOCK_ALERTS_SHOWN,
  TOP_ONLINE_SHOWN,
  TOP_SHOWN,
} from './reportsModel';
import '../../components/lists.css';
import './reports.css';

interface ReportData {
  summary: SalesSummary | null;
  top: TopProductRow[];
  topOnline: TopProductRow[];
  sellers: SellerRow[];
  days: DayRow[];
  lowStock: LowStockRow[];
}

const EMPTY: ReportData = { summary: null, top: [], topOnline: [], sellers: [], days: [], lowStock: [] };

async function loadReport(period: ReportPeriodName): Promise<ReportData> {
  const [summary, top, topOnline, sellers, days, lowStock] = await Promise.all([
    call('salesSummary', { period }),
    call('topProducts', { period, limit: TOP_SHOWN }),
    call('topProducts', { period, limit: TOP_ONLINE_SHOWN, channel: 'online' }),
    call('salesByUser', { period }),
    call('dailySeries', { days: CHART_DAYS }),
    call('lowStockList', {}),
  ]);
  return { summary, top, topOnline, sellers, days, lowStock };
}

/** An amount that only users allowed to see costs receive. */
const money = (value: number | undefined) => (value === undefined ? '—' : formatMoney(value));

/** A figure inside Arabic text, kept in its own left-to-right order. */
const Num = ({ children }: { children: ComponentChildren }) => <bdi dir="ltr">{children}</bdi>;

function Card({ title, value, note, tone }: { title: string; value: string; note: ComponentChildren; tone?: 'green' | 'red' }) {
  return (
    <div class="stat report-card">
      <span class="stat-label">{title}</span>
      <span class={tone ? `stat-value tone-${tone}` : 'stat-value'} dir="ltr">
        {value}
      </span>
      <span class="sub-note">{note}</span>
    </div>
  );
}

function Cards({ s }: { s: SalesSummary }) {
  return (
    <div class="stat-grid report-cards">
      <Card
        title="رقم المعاملات الصافي"
        value={formatMoney(s.netRevenue)}
        note={
          <>
            {s.salesCount} فاتورة · متوسط <Num>{formatMoney(s.averageBasket)}</Num>
          </>
        }
      />
      <Card
        title="الربح الإجمالي"
        value={money(s.grossProfit)}
        note={
          <>
            الهامش <Num>{s.grossMarginBp === undefined ? '—' : marginText(s.grossMarginBp)}</Num> · التكلفة <Num>{money(s.cogs)}</Num>
          </>
        }
      />
      <Card
        title="المصاريف"
        value={formatMoney(s.expenses)}
        note={
          <>
            خصومات ممنوحة <Num>{formatMoney(s.discounts)}</Num>
          </>
        }
      />
      <Card
        title="الربح الصافي"
        value={money(s.netProfit)}
        tone={s.netProfit === undefined ? undefined : profitTone(s.netProfit)}
        note={
          <>
            بعد المرتجعات <Num>{formatMoney(s.refunds)}</Num>
          </>
        }
      />
    </div>
  );
}

function Methods({ s }: { s: SalesSummary }) {
  return (
    <section class="card report-section">
      <h2 class="card-title">طرق الأداء</h2>
      <ul class="method-list">
        {METHOD_ORDER.map((method) => (
          <li key={method} class="method-row">
            <span class="method-name">{paymentMethodLabel(method)}</span>
            <span class="method-amount num" dir="ltr">
              {formatMoney(s.byMethod[method])}
            </span>
            <span class="method-bar" aria-hidden="true">
              <span style={{ inlineSize: `${methodShare(s.byMethod[method], s.netSales)}%` }} />
            </span>
          </li>
        ))}
      </ul>
      <p class="report-line">
        <span>الضريبة المحصلة</span>
        <strong class="num" dir="ltr">
          {formatMoney(s.tax)}
        </strong>
      </p>
    </section>
  );
}

function Position({ s }: { s: SalesSummary }) {
  const rows: [string, string][] = [
    ['ديون الزبناء (لنا)', formatMoney(s.receivables)],
    ['ديون الموردين (علينا)', formatMoney(s.payables)],
    ['قيمة المخزون (تكلفة)', money(s.inventory.costValue)],
    ['قيمة المخزون (بيع)', formatMoney(s.inventory.retailValue)],
    ['الوحدات', String(s.inventory.units)],
  ];
  return (
    <section class="card report-section">
      <h2 class="card-title">الوضعية المالية</h2>
      {rows.map(([label, value]) => (
        <p key={label} class="report-line">
          <span>{label}</span>
          <strong class="num" dir="ltr">
            {value}
          </strong>
        </p>
      ))}
    </section>
  );
}

function Channels({ s, topOnline }: { s: SalesSummary; topOnline: TopProductRow[] }) {
  const { shop, online } = s.byChannel;
  const profitCell = (value: number | undefined) =>
    value === undefined ? '—' : <strong class={`tone-${profitTone(value)}`}>{formatMoney(value)}</strong>;
  const rows: [string, (c: typeof shop) => ComponentChildren][] = [
    ['الفواتير', (c) => String(c.salesCount)],
    ['المبيعات', (c) => formatMoney(c.netSales)],
    ['المرتجعات', (c) => refundsText(c.refunds)],
    ['الصافي', (c) => <strong>{formatMoney(c.netRevenue)}</strong>],
    ['التكلفة', (c) => money(c.cogs)],
    ['الربح الإجمالي', (c) => profitCell(c.grossProfit)],
    ['رسوم التوصيل', (c) => formatMoney(c.deliveryFees)],
  ];
  return (
    <section class="card report-section report-wide">
      <h2 class="card-title">المحل وطلبات الموقع</h2>
      <p class="chart-legend">
        <span class="legend-shop">المحل</span>
        <span class="legend-online">طلبات الموقع</span>
      </p>
      <table class="data-table channel-table">
        <thead>
          <tr>
            <th />
            <th>المحل</th>
            <th>طلبات الموقع</th>
          </tr>
        </thead>
        <tbody>
          {rows.map(([label, cell]) => (
            <tr key={label}>
              <td>{label}</td>
              <td class="num" dir="ltr">
                {cell(shop)}
              </td>
              <td class="num" dir="ltr">
                {cell(online)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div class="stat-grid">
        <Card
          title="عند شركة التوصيل (غير محصل)"
          value={formatMoney(s.online.receivable)}
          note={`${s.online.receivableCount} طلب · يُحصَّل من «طلبات الموقع»`}
        />
        <Card
          title="مبالغ للإرجاع لشركة التوصيل"
          value={formatMoney(s.online.payback)}
          note={`${s.online.paybackCount} طلب رجع بعد التحصيل`}
        />
      </div>
      {topOnline.length > 0 && (
        <>
          <h3 class="section-title">الأكثر طلباً على الموقع</h3>
          <ul class="plain-list">
            {topOnline.map((p) => (
              <li key={p.product_id} class="report-line">
                <bdi>
                  {p.name} ×{p.qty}
                </bdi>
                <span class="num" dir="ltr">
                  {formatMoney(p.revenue)}
                </span>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

function TopProducts({ rows }: { rows: TopProductRow[] }) {
  return (
    <section class="card report-section">
      <h2 class="card-title">الأكثر مبيعاً</h2>
      <table class="data-table top-table">
        <thead>
          <tr>
            <th>المنتج</th>
            <th>الكمية</th>
            <th>المبيعات</th>
            <th>الربح</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && (
            <tr>
              <td class="empty" colSpan={4}>
                لا مبيعات في هذه الفترة
              </td>
            </tr>
          )}
          {rows.map((p) => (
            <tr key={p.product_id}>
              <td>
                <bdi>{p.name}</bdi>
              </td>
              <td class="num">{p.qty}</td>
              <td class="num" dir="ltr">
                {formatMoney(p.revenue)}
              </td>
              <td class="num" dir="ltr">
                {p.profit === undefined ? '—' : <span class={`tone-${profitTone(p.profit)}`}>{formatMoney(p.profit)}</span>}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

function Sellers({ rows }: { rows: SellerRow[] }) {
  return (
    <section class="card report-section">
      <h2 class="card-title">حسب البائع</h2>
      <table class="data-table seller-table">
        <thead>
          <tr>
            <th>البائع</th>
            <th>الفواتير</th>
            <th>الصافي</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && (
            <tr>
              <td class="empty" colSpan={3}>
                —
              </td>
            </tr>
          )}
          {rows.map((u) => (
            <tr key={u.user_id}>
              <td>
                <bdi>{u.name}</bdi>
              </td>
              <td class="num">{u.sales}</td>
              <td class="num" dir="ltr">
                {formatMoney(u.total)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

function StockAlerts({ rows }: { rows: LowStockRow[] }) {
  const shown = rows.slice(0, STOCK_ALERTS_SHOWN);
  return (
    <section class="card report-section">
      <h2 class="card-title">تنبيهات المخزون</h2>
      {shown.length === 0 ? (
        <p class="muted">لا توجد منتجات ناقصة ✓</p>
      ) : (
        <ul class="plain-list">
          {shown.map((p) => (
            <li key={p.id} class="report-line">
              <bdi>{p.name}</bdi>
              <span class={`badge ${p.qty <= 0 ? 'badge-red' : 'badge-amber'} num`} dir="ltr">
                {p.qty}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function ReportsScreen() {
  const [period, setPeriod] = useState<ReportPeriodName>('today');
  const [data] = useLoad(() => loadReport(period), [period], EMPTY);
  const s = data.summary;

  return (
    <div class="page page-wide reports-page">
      <header class="page-head">
        <h1 class="page-title">التقارير والأرباح</h1>
      </header>
      <div class="toolbar">
        <SegmentedChoice label="الفترة" choices={REPORT_PERIODS} current={period} onChoose={setPeriod} />
      </div>
      {s && (
        <>
          <Cards s={s} />
          <section class="card report-section report-wide">
            <h2 class="card-title">المبيعات الصافية — آخر 14 يوماً</h2>
            <SalesChart days={data.days} />
          </section>
          <div class="report-grid">
            <Methods s={s} />
            <Position s={s} />
            {showsChannels(s, appState.paired.value) && <Channels s={s} topOnline={data.topOnline} />}
            <TopProducts rows={data.top} />
            <Sellers rows={data.sellers} />
            <StockAlerts rows={data.lowStock} />
          </div>
        </>
      )}
    </div>
  );
}
