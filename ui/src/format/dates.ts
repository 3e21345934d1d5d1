import { roundHalfUp } from './decimal';

const pad2 = (n: number) => String(n).padStart(2, '0');

function parseTimestamp(ts: string | null | undefined): Date | null {
  if (!ts) return null;
  const date = new Date(ts);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** Local "dd/MM/yyyy HH:mm"; "—" for an empty or unreadable timestamp. */
export function formatDateTime(ts: string | null | undefined): string {
  const d = parseTimestamp(ts);
  if (!d) return '—';
  return `${pad2(d.getDate())}/${pad2(d.getMonth() + 1)}/${d.getFullYear()} ${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

/** Local "dd/MM/yyyy"; "—" for an empty or unreadable timestamp. */
export function formatDate(ts: string | null | undefined): string {
  const d = parseTimestamp(ts);
  if (!d) return '—';
  return `${pad2(d.getDate())}/${pad2(d.getMonth() + 1)}/${d.getFullYear()}`;
}

/** How long ago, in Arabic: "الآن", "منذ 5 د", "منذ 2 س", then the date. */
export function formatRelative(ts: string | null | undefined, now: number = Date.now()): string {
  if (!ts) return 'أبداً';
  const d = parseTimestamp(ts);
  if (!d) return formatDateTime(ts);
  const s = roundHalfUp((now - d.getTime()) / 1000);
  if (s < 60) return 'الآن';
  if (s < 3600) return `منذ ${roundHalfUp(s / 60)} د`;
  if (s < 86400) return `منذ ${roundHalfUp(s / 3600)} س`;
  return formatDateTime(ts);
}

/** The clocks of the lock screen and the top bar: "09:05". */
export function formatClock(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

const longDate = new Intl.DateTimeFormat('ar-MA', { weekday: 'long', day: 'numeric', month: 'long' });
const shortDate = new Intl.DateTimeFormat('fr-MA', { weekday: 'short', day: '2-digit', month: '2-digit' });

/** The lock screen's date, e.g. "السبت 31 يناير". */
export function formatLongDate(date: Date): string {
  return longDate.format(date);
}

/** The top bar's date, e.g. "sam. 31/01". */
export function formatShortDate(date: Date): string {
  return shortDate.format(date);
}
