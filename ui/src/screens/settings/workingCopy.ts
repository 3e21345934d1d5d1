// The settings screen edits a copy of the shop's settings taken when it opens; each "حفظ" writes a
// fixed list of keys from that copy. The copy is not read again while the screen stays open.

export type WorkingCopy = Record<string, string>;

export const STORE_KEYS: readonly string[] = [
  'store_name',
  'store_legal_name',
  'store_activity',
  'store_phone',
  'store_address',
  'store_city',
  'store_email',
  'store_website',
  'store_ice',
  'store_if',
  'store_rc',
  'store_patente',
  'store_cnss',
  'store_bank',
  'store_rib',
  'store_logo',
  'receipt_footer',
  'receipt_width',
  'doc_template',
  'doc_color',
  'doc_language',
  'doc_terms',
  'doc_footer',
  'invoice_due_days',
  'quote_valid_days',
];

export const RULE_KEYS: readonly string[] = [
  'cashier_max_discount_bp',
  'sync_interval_sec',
  'cashier_can_refund',
  'allow_negative_stock',
  'prices_include_tax',
  'reserved_priority',
];

/** The values a save button writes: every key of its list, a missing one as the empty text. */
export function valuesToSave(copy: WorkingCopy, keys: readonly string[]): Record<string, string> {
  const values: Record<string, string> = {};
  for (const key of keys) values[key] = copy[key] ?? '';
  return values;
}

/** The cashier's discount limit as the percentage field shows it ("1250" shows 12.5). */
export function discountPercentText(bp: string | undefined): string {
  const value = Number(bp ?? '');
  if (bp === undefined || bp.trim() === '' || !Number.isFinite(value)) return '';
  return String(value / 100);
}

/** The typed percentage × 100, rounded: what is stored (the core judges the range). */
export function discountBpFromPercent(text: string): string {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return '';
  const value = Number(trimmed);
  return Number.isFinite(value) ? String(Math.round(value * 100)) : '';
}

/** What the logo box shows without a logo: the first two characters of the shop's name. */
export function logoInitials(storeName: string | undefined): string {
  const name = (storeName ?? '').trim();
  return name === '' ? 'QL' : Array.from(name).slice(0, 2).join('');
}

export const DOC_TEMPLATES: readonly { id: string; label: string }[] = [
  { id: 'modern', label: 'عصري (Moderne)' },
  { id: 'classic', label: 'كلاسيكي (Classique)' },
  { id: 'elegant', label: 'أنيق (Élégant)' },
];
