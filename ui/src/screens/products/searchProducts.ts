import { call } from '../../bridge';
import type { ProductFilter, ProductListRow } from '../../bridge/commands';

/**
 * `listProducts`, plus the product that the search text finds as a scanned code: a barcode typed in
 * Arabic-Indic digits or through an AZERTY layout matches no stored text, but the code lookup
 * repairs it. The found product is shown first when it passes the other filters.
 */
export async function searchProducts(filter: ProductFilter): Promise<ProductListRow[]> {
  const search = filter.search?.trim() ?? '';
  const [rows, match] = await Promise.all([
    call('listProducts', filter),
    search ? call('findByCode', { code: search }).catch(() => null) : Promise.resolve(null),
  ]);
  if (!match || rows.some((r) => r.id === match.product.id)) return rows;
  const [found] = await call('listProducts', { ...filter, search: undefined, id: match.product.id });
  return found ? [found, ...rows] : rows;
}
