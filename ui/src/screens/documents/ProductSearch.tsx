import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import { formatMoney } from '../../format';

const SEARCH_DELAY_MS = 200;
const SHOWN = 10;

/** Finds products by name or barcode; a choice becomes a line of the document. */
export function ProductSearch({ onChoose }: { onChoose: (product: ProductListRow) => void }) {
  const [text, setText] = useState('');
  const [found, setFound] = useState<ProductListRow[]>([]);

  useEffect(() => {
    const search = text.trim();
    if (!search) {
      setFound([]);
      return undefined;
    }
    let current = true;
    const timer = window.setTimeout(() => {
      call('listProducts', { search, limit: SHOWN })
        .then((rows) => {
          if (current) setFound(rows);
        })
        .catch(() => {});
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [text]);

  return (
    <div class="document-product-search">
      <input
        type="text"
        placeholder="🔎 أضف منتجاً من المخزون (الاسم أو الباركود)…"
        aria-label="أضف منتجاً من المخزون"
        value={text}
        onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)}
      />
      {found.length > 0 && (
        <ul class="document-product-results" aria-label="المنتجات الموجودة">
          {found.map((p) => (
            <li key={p.id}>
              <button
                type="button"
                onClick={() => {
                  onChoose(p);
                  setText('');
                }}
              >
                <bdi>{p.name}</bdi>
                <span class="num" dir="ltr">
                  {formatMoney(p.price)}
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
