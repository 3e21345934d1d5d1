import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CashBook, CashBookEntry, CashBookKind, CashBookQuery, CashSource } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { Stat } from '../../components/Stat';
import { TabBar } from '../../components/TabBar';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { downloadTextFile } from '../../output/download';
import { printHtml } from '../../output/printHtml';
import { runActionAsync } from '../../state/actions';
import { CashBookEntryDialog } from './CashBookEntryDialog';
import {
  csvFileName,
  KIND_LABELS,
  ORDER_OPTIONS,
  orderedEntries,
  PERIOD_TABS,
  periodRange,
  type CashBookOrder,
  type CashBookPeriod,
} from './cashBookModel';

const EMPTY_BOOK: CashBook = { entries: [], totals: { cashIn: 0, cashOut: 0, net: 0, count: 0 }, categories: [] };
const SORT_SCREEN = 'cashbook';

function utcToday(): string {
  return new Date().toISOString().slice(0, 10);
}

/** The sort choice of the book, remembered on this machine; newest on top by default. */
function useOrder(): [CashBookOrder, (order: CashBookOrder) => void] {
  const [order, setOrder] = useState<CashBookOrder>('recent');
  useEffect(() => {
    let current = true;
    call('loadSortChoice', { screen: SORT_SCREEN })
      .then((stored) => {
        if (current && (stored === 'recent' || stored === 'old')) setOrder(stored);
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, []);
  const choose = (next: CashBookOrder) => {
    setOrder(next);
    call('saveSortChoice', { screen: SORT_SCREEN, sort: next }).catch(() => {});
  };
  return [order, choose];
}

function Amount({ centimes, tone }: { centimes: number; tone: 'in' | 'out' }) {
  if (centimes === 0) return null;
  return (
    <span class={`num tone-${tone === 'in' ? 'green' : 'red'}`} dir="ltr">
      {formatMoney(centimes)}
    </span>
  );
}

/** The drawer's journal over a period: every cash event with the balance the drawer really had. */
export function CashBookTab() {
  const [period, setPeriod] = useState<CashBookPeriod>('month');
  const [rangeFrom, setRangeFrom] = useState(utcToday);
  const [rangeTo, setRangeTo] = useState(utcToday);
  const [kind, setKind] = useState<CashBookKind | ''>('');
  const [category, setCategory] = useState('');
  const [source, setSource] = useState<CashSource | ''>('');
  const [search, setSearch] = useState('');
  const [order, setOrder] = useOrder();
  const [opened, setOpened] = useState<CashBookEntry | null>(null);

  const { from, to } = periodRange(period, new Date(), rangeFrom, rangeTo);
  const query: CashBookQuery = { from, to, kind, category, source, search };
  const [book, loading] = useLoad(() => call('cashBook', query), [from, to, kind, category, source, search], EMPTY_BOOK);
  const rows = orderedEntries(book.entries, order);

  const exportCsv = () =>
    runActionAsync(async () => downloadTextFile(csvFileName(from, new Date()), await call('cashBookCsv', query)));
  const print = () => runActionAsync(async () => printHtml(await call('cashBookHtml', query)));

  return (
    <section class="cash-book">
      <TabBar class="cash-book-periods" label="الفترة" tabs={PERIOD_TABS} current={period} onChoose={setPeriod}>
        {period === 'range' && (
          <span class="cash-book-range">
            <input type="date" aria-label="من" value={rangeFrom} onInput={(e) => setRangeFrom((e.currentTarget as HTMLInputElement).value)} />
            <span aria-hidden="true">→</span>
            <input type="date" aria-label="إلى" value={rangeTo} onInput={(e) => setRangeTo((e.currentTarget as HTMLInputElement).value)} />
          </span>
        )}
      </TabBar>

      <div class="toolbar cash-book-toolbar">
        <select class="toolbar-select" aria-label="النوع" value={kind} onChange={(e) => setKind((e.currentTarget as HTMLSelectElement).value as CashBookKind | '')}>
          <option value="">كل الأنواع</option>
          {(Object.keys(KIND_LABELS) as CashBookKind[]).map((k) => (
            <option key={k} value={k}>
              {KIND_LABELS[k]}
            </option>
          ))}
        </select>
        <select class="toolbar-select" aria-label="الفئة" value={category} onChange={(e) => setCategory((e.currentTarget as HTMLSelectElement).value)}>
          <option value="">كل الفئات</option>
          {book.categories.map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
        <select class="toolbar-select" aria-label="المصدر" value={source} onChange={(e) => setSource((e.currentTarget as HTMLSelectElement).value as CashSource | '')}>
          <option value="">كل المصادر</option>
          <option value="counter">الصندوق</option>
          <option value="whatsapp">واتساب</option>
        </select>
        <SearchBox placeholder="بحث في البيان…" value={search} onInput={setSearch} />
        <select class="toolbar-select" aria-label="الترتيب" value={order} onChange={(e) => setOrder((e.currentTarget as HTMLSelectElement).value as CashBookOrder)}>
          {ORDER_OPTIONS.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
        <button type="button" class="btn btn-secondary push" onClick={() => void exportCsv()}>
          <Icon name="download" />
          Excel (CSV)
        </button>
        <button type="button" class="btn btn-secondary" onClick={() => void print()}>
          <Icon name="printer" />
          طباعة الدفتر
        </button>
      </div>

      <div class="cash-figures cash-book-totals">
        <Stat label="مدخول" value={formatMoney(book.totals.cashIn)} tone="green" />
        <Stat label="مخروج" value={formatMoney(book.totals.cashOut)} tone="red" />
        <Stat label="الصافي" value={formatMoney(book.totals.net)} />
        <Stat label="الحركات" value={book.totals.count} />
      </div>

      <div class="table-wrap">
        <table class="data-table compact cash-book-table">
          <thead>
            <tr>
              <th>التاريخ</th>
              <th>النوع</th>
              <th>البيان</th>
              <th>الفئة</th>
              <th>المصدر</th>
              <th>مدخول</th>
              <th>مخروج</th>
              <th>الرصيد</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 && !loading && (
              <tr>
                <td class="empty" colSpan={9}>
                  لا توجد حركات في هذه الفترة
                </td>
              </tr>
            )}
            {rows.map((e) => (
              <tr
                key={e.key}
                class={[e.refType ? 'is-clickable' : '', e.kind === 'opening' || e.kind === 'closing' ? 'is-edge' : ''].join(' ')}
                onClick={e.refType ? () => setOpened(e) : undefined}
              >
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(e.at)}</span>
                  <div class="sub">صندوق #{e.sessionNumber}</div>
                </td>
                <td>{KIND_LABELS[e.kind] ?? e.kind}</td>
                <td>
                  {e.label}
                  {e.ref && <span class="muted cash-book-ref"> {e.ref}</span>}
                  {e.reversed && <span class="tone-red cash-book-mark"> مصحَّحة</span>}
                  {e.reversalOf && <span class="muted cash-book-mark"> ↩ تصحيح</span>}
                </td>
                <td>{e.category}</td>
                <td>
                  {e.source === 'whatsapp' ? '📱 واتساب' : 'الصندوق'}
                  {e.user && <div class="sub muted">{e.user}</div>}
                </td>
                <td>
                  <Amount centimes={e.cashIn} tone="in" />
                </td>
                <td>
                  <Amount centimes={e.cashOut} tone="out" />
                </td>
                <td class="num">
                  <b dir="ltr">{formatMoney(e.balance)}</b>
                </td>
                <td>{e.attachments > 0 && <span class="badge">📎 {e.attachments}</span>}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {opened && <CashBookEntryDialog entry={opened} onClose={() => setOpened(null)} />}
    </section>
  );
}
