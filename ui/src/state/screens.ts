import type { Actor, Permission } from '../bridge';
import type { IconName } from '../components/icons';
import { appState } from './app';

export type ScreenId =
  | 'pos'
  | 'sales'
  | 'online'
  | 'documents'
  | 'products'
  | 'stock'
  | 'customers'
  | 'suppliers'
  | 'cash'
  | 'reports'
  | 'whatsapp'
  | 'settings';

export interface ScreenEntry {
  id: ScreenId;
  label: string;
  icon: IconName;
  /** Shown only while the shop is paired with the platform. */
  needsPairing?: boolean;
}

/** The rail, in its order. */
export const SCREENS: readonly ScreenEntry[] = [
  { id: 'pos', label: 'البيع', icon: 'pos' },
  { id: 'sales', label: 'المبيعات', icon: 'sales' },
  { id: 'online', label: 'طلبات الموقع', icon: 'truck', needsPairing: true },
  { id: 'documents', label: 'الوثائق', icon: 'doc' },
  { id: 'products', label: 'المنتجات', icon: 'products' },
  { id: 'stock', label: 'المخزون', icon: 'stock' },
  { id: 'customers', label: 'الزبناء', icon: 'customers' },
  { id: 'suppliers', label: 'الموردون', icon: 'suppliers' },
  { id: 'cash', label: 'الصندوق', icon: 'cash' },
  { id: 'reports', label: 'التقارير', icon: 'reports' },
  { id: 'whatsapp', label: 'واتساب', icon: 'whatsapp' },
  { id: 'settings', label: 'الإعدادات', icon: 'settings' },
];

export const SCREEN_PERMISSIONS: Readonly<Record<ScreenId, Permission>> = {
  pos: 'sell',
  sales: 'sell',
  cash: 'sell',
  customers: 'customers',
  online: 'cash_moves',
  documents: 'documents',
  products: 'products',
  stock: 'stock',
  suppliers: 'suppliers',
  reports: 'reports',
  whatsapp: 'whatsapp',
  settings: 'settings',
};

export function canOpenScreen(actor: Actor | null, permissions: readonly Permission[], screen: string): boolean {
  if (!actor) return false;
  const perm = SCREEN_PERMISSIONS[screen as ScreenId];
  return perm !== undefined && permissions.includes(perm);
}

/** The rail's buttons for the signed-in user. */
export function visibleScreens(actor: Actor | null, permissions: readonly Permission[], paired: boolean): ScreenEntry[] {
  return SCREENS.filter((s) => canOpenScreen(actor, permissions, s.id) && (!s.needsPairing || paired));
}

export function openScreen(id: string): void {
  appState.screen.value = canOpenScreen(appState.actor.value, appState.permissions.value, id) ? id : 'pos';
}

/** Opens the documents screen on one document (its type's tab, the document shown). */
export function openDocument(type: 'quote' | 'invoice', id: string): void {
  appState.docFocus.value = { type, id };
  openScreen('documents');
}
