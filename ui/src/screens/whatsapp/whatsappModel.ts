// Wording and arrangement of the messaging accountant's screen; the figures come from the platform.
import type { WaFeature, WaMarketing, WaRecentRow } from '../../bridge';
import { formatMoney } from '../../format';

export const LOAD_FAILED = 'تعذر الاتصال بالمنصة. تأكد من الإنترنت ثم أعد المحاولة.';
export const POLL_EVERY_MS = 3000;
export const POLL_AT_MOST = 60;
export const MESSAGE_GAP_MS = 120;

export interface Presentation {
  headline: string;
  subheadline: string;
  note: string | null;
  features: WaFeature[];
}

export const DEFAULT_PRESENTATION: Presentation = {
  headline: 'محاسب محلك فجيبك: سيّر الصندوق، الفواتير والسلعة من واتساب',
  subheadline:
    'صيفط رسالة عادية بالدارجة ولا بالفرنسية، والبرنامج كيسجل، كيحسب وكيوجد ليك الوثائق… حتى وأنت بعيد على المحل.',
  note: 'كل عملية كتأكدها بـ «نعم» قبل ما تتسجل.',
  features: [
    { icon: '💵', title: 'الصندوق فجيبك', text: '«دخلت 500»، «خرجت 200»، «شحال فالصندوق؟»' },
    { icon: '🧾', title: 'المصاريف بالإثبات', text: 'صوّر الوصل وصيفطو مع المبلغ: كيبان فدفتر الصندوق.' },
    { icon: '📄', title: 'فواتير ودوفي فثواني', text: 'الزبون ← المنتجات ← نعم: كتوصلك الوثيقة برقمها.' },
    { icon: '📦', title: 'زيد السلعة من تيليفونك', text: 'السمية، الثمن، الستوك والصورة، وحتى فالموقع.' },
    { icon: '📊', title: 'المبيعات ديال اليوم', text: '«شحال بعت اليوم؟» فين ما كنتي.' },
    { icon: '🔒', title: 'آمن ومضبوط', text: 'غير الأرقام اللي زدتي كيتجاوبو.' },
  ],
};

const text = (value: unknown): string | null => (typeof value === 'string' && value.trim() !== '' ? value : null);

/** The platform's wording where it gives one, ours elsewhere. */
export function presentationOf(marketing: WaMarketing | null | undefined): Presentation {
  const m = marketing ?? {};
  const features = Array.isArray(m.features)
    ? m.features.filter((f) => f && text(f.title) !== null).map((f) => ({ icon: f.icon ?? '', title: f.title, text: f.text ?? '' }))
    : [];
  return {
    headline: text(m.headline) ?? DEFAULT_PRESENTATION.headline,
    subheadline: text(m.subheadline) ?? DEFAULT_PRESENTATION.subheadline,
    note: text(m.note) ?? DEFAULT_PRESENTATION.note,
    features: features.length > 0 ? features : DEFAULT_PRESENTATION.features,
  };
}

export interface ChatMessage {
  me?: boolean;
  lines: string[];
  file?: { name: string; caption: string };
}

export type PhoneTabId = 'cash' | 'invoice' | 'product';

export const PHONE_TABS: readonly { id: PhoneTabId; label: string; messages: readonly ChatMessage[] }[] = [
  {
    id: 'cash',
    label: '💵 الصندوق',
    messages: [
      { me: true, lines: ['خلصت الضو 450 📎'] },
      { lines: ['🧾 مصروف (كهرباء وماء): 450,00 DH', '📎 مع صورة الإثبات.', 'واش نسجلو؟ نعم / لا'] },
      { me: true, lines: ['نعم'] },
      { lines: ['✅ تطبقات فالمحل: مصروف 450,00 DH'] },
      { me: true, lines: ['شحال فالصندوق؟'] },
      { lines: ['💰 الصندوق: 2 350,00 DH (مفتوح)'] },
    ],
  },
  {
    id: 'invoice',
    label: '📄 فاتورة',
    messages: [
      { me: true, lines: ['فاتورة'] },
      { lines: ['🧾 شنو سمية الزبون؟'] },
      { me: true, lines: ['Atlas SARL'] },
      { me: true, lines: ['زيت x3'] },
      { lines: ['✅ 3 × Huile 1L — 270,00 DH', 'كتب «صافي» باش نكملو'] },
      { me: true, lines: ['صافي ✔ نعم'] },
      {
        lines: ['📄 الفاتورة FAC-2026-0012'],
        file: { name: 'FAC-2026-0012.html', caption: 'HTML · فتح / طباعة' },
      },
    ],
  },
  {
    id: 'product',
    label: '📦 منتج',
    messages: [
      { me: true, lines: ['زيد منتج'] },
      { lines: ['📦 شنو سمية المنتج؟'] },
      { me: true, lines: ['Huile Argan · 120 · 10 📸'] },
      { lines: ['🌐 واش نزيدوه حتى فالموقع؟ نعم / لا'] },
      { me: true, lines: ['نعم'] },
      { lines: ['✅ «Huile Argan» تزاد فالموقع ديالك بثمن 120,00 DH'] },
    ],
  },
];

const KIND_LABELS: Readonly<Record<string, string>> = {
  cash_in: 'إدخال',
  cash_out: 'إخراج',
  expense: 'مصروف',
  supplier: 'مورد',
  product: 'منتج',
  document: 'وثيقة',
  attach: 'صورة إثبات',
};

export function kindLabel(kind: string): string {
  return KIND_LABELS[kind] ?? kind;
}

/** The operation's label, with its amount through the money format or else the name it carried. */
export function recentWhat(row: WaRecentRow): { label: string; amount: string | null; name: string | null } {
  const p = row.payload ?? {};
  const amount = typeof p.amount === 'number' && Number.isFinite(p.amount) ? formatMoney(p.amount) : null;
  return { label: kindLabel(row.kind), amount, name: amount === null ? text(p.name) : null };
}

export function recentDetail(row: WaRecentRow): string | null {
  return text(row.payload?.reason) ?? text(row.payload?.category);
}

export function recentStatus(row: WaRecentRow): { label: string; tone: 'green' | 'amber' | 'red' } {
  if (row.status === 'applied') return { label: 'تطبقت', tone: 'green' };
  if (row.status === 'queued') return { label: 'كتسنى المزامنة', tone: 'amber' };
  return { label: text(row.result) ?? 'لم تُطبق', tone: 'red' };
}

export function roleBadge(role: string): string {
  return role === 'owner' ? 'المالك' : 'مسير';
}
