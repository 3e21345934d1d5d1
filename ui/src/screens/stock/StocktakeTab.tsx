import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CodeMatch, ProductListRow, ProductSort, VariantListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { useLoad } from '../../components/useLoad';
import { useScanner } from '../../components/useScanner';
import { runActionAsync } from '../../state/actions';
import { SOUNDS } from '../../state/sounds';
import { toast } from '../../state/toasts';
import { searchProducts } from '../products/searchProducts';
import { countScan, differenceText, setCount, stocktakeCounts, stocktakeRows, type Counts } from './stocktakeModel';

export const SCAN_NOTICE_MS = 900;

const FOOT_NOTE =
  'مسح باركود خيار (لون/مقاس) يعدّ وحدة للخيار وللمنتج معاً. الجرد يُسجَّل كفرق، فلا يمسح مبيعات المنصة التي حدثت أثناء العد.';

interface StocktakeTabProps {
  search: string;
  onSearch: (text: string) => void;
  sort: ProductSort;
  counts: Counts;
  onCounts: (update: (counts: Counts) => Counts) => void;
}

interface Listed {
  products: ProductListRow[];
  variantsOf: Record<string, VariantListRow[]>;
}

async function loadListed(search: string, sort: ProductSort): Promise<Listed> {
  const products = await searchProducts({ search, sort, trackedOnly: true });
  const withVariants = products.filter((p) => p.track_stock === 1 && p.variant_count > 0);
  const lists = await Promise.all(withVariants.map((p) => call('listVariants', { productId: p.id })));
  const variantsOf: Record<string, VariantListRow[]> = {};
  withVariants.forEach((p, i) => (variantsOf[p.id] = lists[i]!));
  return { products, variantsOf };
}

export function StocktakeTab({ search, onSearch, sort, counts, onCounts }: StocktakeTabProps) {
  const [listed] = useLoad(() => loadListed(search, sort), [search, sort], { products: [], variantsOf: {} } as Listed);
  const [scanText, setScanText] = useState('');
  const [countedOnly, setCountedOnly] = useState(false);
  const [busy, setBusy] = useState(false);

  const countCode = async (code: string) => {
    let match: CodeMatch | null;
    try {
      match = await call('findByCode', { code });
    } catch {
      match = null;
    }
    const outcome = countScan({}, match);
    if (outcome.kind === 'not_found') {
      SOUNDS.error();
      toast('لا يوجد منتج بهذا الرمز', 'error');
      return;
    }
    if (outcome.kind === 'untracked') {
      toast('هذا المنتج لا يتتبع المخزون', 'error');
      return;
    }
    SOUNDS.tick();
    toast(outcome.notice, 'ok', SCAN_NOTICE_MS);
    onCounts((current) => {
      const next = countScan(current, match);
      return next.kind === 'counted' ? next.counts : current;
    });
  };

  useScanner((code) => void countCode(code));

  const rows = stocktakeRows(listed.products, listed.variantsOf);
  const shown = countedOnly ? rows.filter((r) => counts[r.key]) : rows;
  const request = stocktakeCounts(counts);
  const anyCounted = Object.keys(counts).length > 0;

  const confirm = async () => {
    if (busy || request.length === 0) return;
    setBusy(true);
    try {
      const result = await runActionAsync(() => call('commitStocktake', { counts: request }));
      if (result) {
        toast(`تم اعتماد الجرد: ${result.changed} عنصر تم تصحيحه`, 'ok');
        onCounts(() => ({}));
      }
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <div class="toolbar">
        <label class="search-box scan-box">
          <Icon name="scan" />
          <input
            type="text"
            placeholder="امسح كل قطعة تعدّها…"
            value={scanText}
            onInput={(e) => setScanText((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              const code = scanText.trim();
              setScanText('');
              if (code) void countCode(code);
            }}
          />
        </label>
        <SearchBox placeholder="تصفية بالاسم" value={search} onInput={onSearch} />
        <label class="check">
          <input
            type="checkbox"
            checked={countedOnly}
            onChange={(e) => setCountedOnly((e.currentTarget as HTMLInputElement).checked)}
          />
          المعدودة فقط
        </label>
        <span class="toolbar-end">
          {anyCounted && (
            <button type="button" class="btn btn-ghost" onClick={() => onCounts(() => ({}))}>
              مسح العدّ
            </button>
          )}
          <button
            type="button"
            class="btn btn-primary"
            disabled={request.length === 0 || busy}
            onClick={() => void confirm()}
          >
            <Icon name="check" />
            اعتماد الجرد ({request.length})
          </button>
        </span>
      </div>
      <div class="table-wrap">
        <table class="data-table stocktake-table">
          <thead>
            <tr>
              <th>المنتج</th>
              <th>المتوقع</th>
              <th>المعدود</th>
              <th>الفرق</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((r) => {
              const entry = counts[r.key];
              const diff = differenceText(r.expected, entry);
              return (
                <tr key={r.key} class={r.isVariant ? 'is-variant' : undefined}>
                  <td>
                    {r.isVariant && '↳ '}
                    <bdi class="name">{r.name}</bdi>
                  </td>
                  <td class="num">
                    <span dir="ltr">{r.expected}</span>
                  </td>
                  <td>
                    <input
                      type="number"
                      min={0}
                      class="count-input"
                      aria-label={`المعدود: ${r.name}`}
                      value={entry?.text ?? ''}
                      onInput={(e) => {
                        const text = (e.currentTarget as HTMLInputElement).value;
                        onCounts((c) => setCount(c, r.productId, r.variantId, text));
                      }}
                    />
                  </td>
                  <td class={`num ${diff.diff === null ? 'muted' : diff.diff > 0 ? 'tone-green' : diff.diff < 0 ? 'tone-red' : ''}`}>
                    <span dir="ltr">{diff.text}</span>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <p class="note foot-note">{FOOT_NOTE}</p>
    </>
  );
}
