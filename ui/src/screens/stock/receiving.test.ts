// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CodeMatch, Permission, ProductListRow, VariantListRow } from '../../bridge';
import { installFakeCore, type FakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { SOUNDS } from '../../state/sounds';
import { NOT_FOUND, receiveText } from './receiveCode';
import { addReceived, marginBadge, purchaseLines, receivingTotals, setLineVariant, updateLine, type ReceivingLine } from './receivingModel';

const product = (id: string, name: string, extra: Partial<ProductListRow> = {}) =>
  ({ id, name, price: 2000, cost: 1200, track_stock: 1, qty: 5, ...extra }) as ProductListRow;
const TEA = product('tea', 'شاي أخضر');
const TEAPOT = product('teapot', 'براد شاي', { price: 15000, cost: 9000 });
const SHIRT = product('shirt', 'قميص', { price: 8900, cost: 5000 });
const RED = { id: 'red', product_id: 'shirt', kind: 'color', name: 'أحمر', price_delta: 500, track_stock: 1 } as VariantListRow;
const GIFT = { id: 'gift', product_id: 'shirt', kind: 'size', name: 'هدية', price_delta: 0, track_stock: 0 } as VariantListRow;

const CODES: Record<string, CodeMatch> = {
  '6111000000011': { product: TEA, variant: null },
  '6111000000059': { product: SHIRT, variant: RED },
};
const LAST_COST: Record<string, number> = { tea: 1150 };

let core: FakeCore;

function signIn(permissions: Permission[]): void {
  appState.actor.value = { id: 'u', name: 'u', role: 'manager' };
  appState.permissions.value = permissions;
}

beforeEach(() => {
  core = installFakeCore({
    findByCode: ({ code }) => CODES[code] ?? null,
    listProducts: ({ search }) => [TEA, TEAPOT, SHIRT].filter((p) => p.name.includes(search ?? '')),
    listVariants: ({ productId }) => (productId === 'shirt' ? [RED, GIFT] : []),
    lastPurchaseCost: ({ productId }) => LAST_COST[productId] ?? null,
    displayCode: ({ code }) => `#${code}`,
  });
  appState.toasts.value = [];
  signIn(['stock', 'purchases', 'products', 'view_costs']);
});

afterEach(() => {
  setTransport(undefined);
  vi.restoreAllMocks();
});

describe('resolving a scan or a typed text', () => {
  it('an exact code wins over the search, with the variant the code names', async () => {
    const scan = vi.spyOn(SOUNDS, 'scan');
    const found = await receiveText(' 6111000000059 ');
    expect(found).toEqual({
      kind: 'item',
      item: {
        productId: 'shirt',
        variantId: 'red',
        name: 'قميص',
        price: 8900,
        currentCost: 5000,
        variants: [{ id: 'red', name: 'أحمر', priceDelta: 500 }],
        unitCost: '50',
      },
    });
    expect(scan).toHaveBeenCalledOnce();
    expect(core.names()).not.toContain('listProducts');
  });

  it('the last purchase price comes before the current cost', async () => {
    const found = await receiveText('6111000000011');
    expect(found?.kind === 'item' && found.item.unitCost).toBe('11.50');
  });

  it('without a code match, the only product of the search is taken; several are not', async () => {
    expect(await receiveText('براد')).toMatchObject({ kind: 'item', item: { productId: 'teapot', unitCost: '90' } });
    expect(await receiveText('شاي')).toEqual({ kind: 'not_found' });
  });

  it.each([
    ['a scanned-looking code with products', ['purchases', 'products'], '99887766', { kind: 'quick_create', code: '#99887766' }],
    ['an AZERTY scan with products', ['purchases', 'products'], 'àçç&é"\'', { kind: 'quick_create', code: '#àçç&é"\'' }],
    ['a scanned-looking code without products', ['purchases'], '99887766', { kind: 'not_found' }],
    ['a word', ['purchases', 'products'], 'قهوة', { kind: 'not_found' }],
  ] as const)('an unknown text: %s', async (_, perms, text, outcome) => {
    signIn([...perms]);
    expect(await receiveText(text)).toEqual(outcome);
    expect(appState.toasts.value.some((t) => t.text === NOT_FOUND && t.kind === 'error')).toBe(outcome.kind === 'not_found');
  });

  it('leaves the purchase price empty when the core hides costs', async () => {
    signIn(['stock', 'purchases']);
    const { cost: _, ...hidden } = TEAPOT;
    core.answer({ listProducts: () => [hidden as ProductListRow] });
    expect(await receiveText('براد')).toMatchObject({ kind: 'item', item: { currentCost: null, unitCost: '' } });
  });
});

describe('the lines of a receipt', () => {
  async function scanned(...codes: string[]): Promise<ReceivingLine[]> {
    let lines: ReceivingLine[] = [];
    for (const code of codes) {
      const found = await receiveText(code);
      if (found?.kind === 'item') lines = addReceived(lines, found.item);
    }
    return lines;
  }
  const shown = (lines: ReceivingLine[]) => lines.map((l) => `${l.key} ×${l.qty} @${l.unitCost}`);

  it('the same product and variant again adds one; another variant is another line', async () => {
    let lines = await scanned('6111000000011', '6111000000059', '6111000000011', 'قميص');
    lines = updateLine(lines, 'tea|', { qty: '5', unitCost: '12,5' });
    lines = addReceived(lines, { ...lines[0]!, unitCost: '99' });
    expect(shown(lines)).toEqual(['tea| ×6 @12,5', 'shirt|red ×1 @50', 'shirt| ×1 @50']);
  });

  it('choosing a variant another line holds merges the two', async () => {
    const lines = setLineVariant(await scanned('6111000000059', 'قميص', 'قميص'), 'shirt|', 'red');
    expect(shown(lines)).toEqual(['shirt|red ×3 @50']);
  });

  it('posts whole quantities and typed prices in centimes, and totals what is typed', async () => {
    let lines = await scanned('6111000000011', 'براد');
    lines = updateLine(lines, 'tea|', { qty: '2.6', unitCost: '1 000,05' });
    lines = updateLine(lines, 'teapot|', { qty: '-4' });
    expect(purchaseLines(lines)).toEqual([
      { productId: 'tea', variantId: null, qty: 3, unitCost: 100005 },
      { productId: 'teapot', variantId: null, qty: 0, unitCost: 9000 },
    ]);
    expect(receivingTotals(lines)).toEqual({ total: 300015, units: 3 });
  });
});

describe('margin badge', () => {
  it.each([
    [2000, 1000, '50%', 'green'],
    [1000, 850, '15%', 'green'],
    [1000, 855, '15%', 'green'], // 14.5 rounds up
    [1000, 856, '14%', 'amber'],
    [1000, 1000, '0%', 'amber'],
    [1000, 1005, '0%', 'amber'], // -0.5 rounds up
    [1000, 1006, '-1%', 'red'],
  ] as const)('sale %d, purchase %d: %s', (price, cost, text, tone) => {
    expect(marginBadge(price, cost)).toEqual({ text, tone });
  });

  it.each([
    [0, 500],
    [500, 0],
  ])('none unless both prices are above 0 (%d, %d)', (price, cost) => {
    expect(marginBadge(price, cost)).toBeNull();
  });
});
