import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { SortSelect } from '../../components/SortSelect';
import { useLoad } from '../../components/useLoad';
import { useSortChoice } from '../../components/useSortChoice';
import { actorCan } from '../../state/app';
import { ExportDialog } from '../../components/ExportDialog';
import { productExportColumns } from '../../files/productColumns';
import { CategoriesDialog } from './CategoriesDialog';
import { ImportProductsDialog } from './ImportProductsDialog';
import { LabelsDialog } from './LabelsDialog';
import { ProductDialog } from './ProductDialog';
import { ProductsTable } from './ProductsTable';
import { searchProducts } from './searchProducts';
import '../../components/lists.css';
import './products.css';

export const PRODUCTS_LIMIT = 2000;

/** `undefined`: no dialog; null: a new product; text: that product. */
type OpenProduct = string | null | undefined;

export function ProductsScreen() {
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [sort, setSort] = useSortChoice('products');
  const [open, setOpen] = useState<OpenProduct>(undefined);
  const [showCategories, setShowCategories] = useState(false);
  const [fileDialog, setFileDialog] = useState<'import' | 'export' | null>(null);
  /** null: not choosing products for labels. Chosen rows stay chosen when a search hides them. */
  const [chosen, setChosen] = useState<Map<string, ProductListRow> | null>(null);
  const [labelProducts, setLabelProducts] = useState<ProductListRow[] | null>(null);

  const [categories] = useLoad(() => call('listCategories', {}), [], []);
  const [rows, loading] = useLoad(
    () => searchProducts({ search, categoryId: categoryId || undefined, sort, limit: PRODUCTS_LIMIT }),
    [search, categoryId, sort],
    [],
  );
  const withCosts = actorCan('view_costs');
  const toggleChosen = (id: string) => {
    const next = new Map(chosen);
    const row = rows.find((r) => r.id === id);
    if (!next.delete(id) && row) next.set(id, row);
    setChosen(next);
  };

  return (
    <div class="page page-wide">
      <header class="page-head">
        <h1 class="page-title">
          المنتجات <span class="count-pill">{rows.length}</span>
        </h1>
        <button type="button" class="btn btn-ghost" onClick={() => setShowCategories(true)}>
          <Icon name="grid" />
          الفئات
        </button>
        <button type="button" class="btn btn-ghost" aria-pressed={chosen !== null} onClick={() => setChosen(chosen ? null : new Map())}>
          <Icon name="barcode" />
          الملصقات
        </button>
        <button type="button" class="btn btn-ghost" onClick={() => setFileDialog('import')}>
          <Icon name="upload" />
          استيراد
        </button>
        <button type="button" class="btn btn-ghost" onClick={() => setFileDialog('export')}>
          <Icon name="download" />
          تصدير
        </button>
        <button type="button" class="btn btn-primary" onClick={() => setOpen(null)}>
          <Icon name="plus" />
          منتج جديد
        </button>
      </header>
      <div class="toolbar">
        <SearchBox placeholder="بحث بالاسم، الباركود…" value={search} onInput={setSearch} />
        <SortSelect value={sort} onChange={setSort} />
        <select
          class="toolbar-select"
          aria-label="الفئة"
          value={categoryId}
          onChange={(e) => setCategoryId((e.currentTarget as HTMLSelectElement).value)}
        >
          <option value="">كل الفئات</option>
          {categories.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </div>
      {chosen && (
        <div class="selection-bar">
          <span>اختر المنتجات التي تطبع ملصقاتها · {chosen.size} مختار</span>
          <button type="button" class="btn btn-ghost" onClick={() => setChosen(null)}>
            إلغاء
          </button>
          <button type="button" class="btn btn-primary" disabled={chosen.size === 0} onClick={() => setLabelProducts([...chosen.values()])}>
            طباعة الملصقات
          </button>
        </div>
      )}
      <ProductsTable
        rows={rows}
        loading={loading}
        withCosts={withCosts}
        onOpen={setOpen}
        isChosen={chosen ? (id) => chosen.has(id) : undefined}
        onToggle={chosen ? toggleChosen : undefined}
      />
      {open !== undefined && (
        <ProductDialog
          productId={open}
          defaultCategoryId={categoryId}
          categories={categories}
          onCreated={setOpen}
          onClose={() => setOpen(undefined)}
        />
      )}
      {showCategories && <CategoriesDialog categories={categories} onClose={() => setShowCategories(false)} />}
      {labelProducts && <LabelsDialog products={labelProducts} onClose={() => setLabelProducts(null)} />}
      {fileDialog === 'import' && <ImportProductsDialog onClose={() => setFileDialog(null)} />}
      {fileDialog === 'export' && (
        <ExportDialog
          title="المنتجات"
          fileStem="products"
          load={() => call('exportProducts', {})}
          columns={productExportColumns}
          onClose={() => setFileDialog(null)}
        />
      )}
    </div>
  );
}
