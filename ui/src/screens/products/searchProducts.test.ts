import { afterEach, describe, expect, it } from 'vitest';
import type { ProductListRow } from '../../bridge/commands';
import { installFakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { searchProducts } from './searchProducts';

/** Only what the search reads of a product. */
const row = (id: string) => ({ id, name: `P${id}` }) as ProductListRow;

/** A core that lists `listed` (or, asked by id, that product) and finds `found` by any code. */
function fakeCore(listed: ProductListRow[], found: string | null, byId: Record<string, ProductListRow[]> = {}) {
  return installFakeCore({
    listProducts: (filter) => (filter.id ? (byId[filter.id] ?? []) : listed),
    findByCode: () => (found ? { product: row(found), variant: null } : null),
  }).sent;
}

afterEach(() => setTransport(undefined));

describe('searchProducts', () => {
  it('puts the product found by code first, asked with the same filters', async () => {
    const sent = fakeCore([row('2')], '9', { '9': [row('9')] });
    const rows = await searchProducts({ search: '٦١١١٢٣', trackedOnly: true, sort: 'recent' });
    expect(rows.map((r) => r.id)).toEqual(['9', '2']);
    expect(sent.at(-1)).toEqual({ cmd: 'listProducts', args: { search: undefined, trackedOnly: true, sort: 'recent', id: '9' } });
  });

  it('does not repeat a product already listed, nor one the filters leave out', async () => {
    fakeCore([row('9')], '9');
    expect((await searchProducts({ search: 'x' })).map((r) => r.id)).toEqual(['9']);
    fakeCore([row('2')], '9', { '9': [] });
    expect((await searchProducts({ search: 'x', lowStock: true })).map((r) => r.id)).toEqual(['2']);
  });

  it('looks no code up without a search text', async () => {
    const sent = fakeCore([row('1')], '9');
    await searchProducts({ search: '  ' });
    expect(sent.map((s) => s.cmd)).toEqual(['listProducts']);
  });
});
