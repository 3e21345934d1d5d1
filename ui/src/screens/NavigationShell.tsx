import type { JSX } from 'preact';
import { useEffect } from 'preact/hooks';
import { call } from '../bridge';
import { ApprovalDialog } from '../components/ApprovalDialog';
import { Rail } from '../components/Rail';
import { TopBar } from '../components/TopBar';
import { appState, applySnapshot } from '../state/app';
import { canOpenScreen, type ScreenId } from '../state/screens';
import { CashScreen } from './cash/CashScreen';
import { CustomersScreen } from './customers/CustomersScreen';
import { DocumentsScreen } from './documents/DocumentsScreen';
import { OnlineOrdersScreen } from './online/OnlineOrdersScreen';
import { PosScreen } from './pos/PosScreen';
import { ProductsScreen } from './products/ProductsScreen';
import { ReportsScreen } from './reports/ReportsScreen';
import { SalesScreen } from './sales/SalesScreen';
import { SettingsScreen } from './SettingsScreen';
import { StockScreen } from './stock/StockScreen';
import { SuppliersScreen } from './suppliers/SuppliersScreen';
import { WhatsappScreen } from './whatsapp/WhatsappScreen';

const SCREEN_VIEWS: Record<ScreenId, () => JSX.Element> = {
  pos: () => <PosScreen />,
  sales: () => <SalesScreen />,
  online: () => <OnlineOrdersScreen />,
  documents: () => <DocumentsScreen />,
  settings: () => <SettingsScreen />,
  products: () => <ProductsScreen />,
  stock: () => <StockScreen />,
  cash: () => <CashScreen />,
  customers: () => <CustomersScreen />,
  suppliers: () => <SuppliersScreen />,
  reports: () => <ReportsScreen />,
  whatsapp: () => <WhatsappScreen />,
};

// Only called for a screen the user may open, so one the rail lists.
function CurrentScreen({ screen }: { screen: ScreenId }) {
  return SCREEN_VIEWS[screen]();
}

export function NavigationShell() {
  const screen = appState.screen.value;
  const tick = appState.tick.value;

  // Every successful action may have changed the shop's name or the save state.
  useEffect(() => {
    if (tick === 0) return;
    call('appState', {})
      .then((snapshot) => {
        if (appState.phase.value === 'ready') applySnapshot(snapshot);
      })
      .catch(() => {});
  }, [tick]);

  const allowed = canOpenScreen(appState.actor.value, appState.permissions.value, screen);
  return (
    <div class="shell">
      <TopBar />
      <Rail />
      <main class="content">
        {allowed ? (
          <CurrentScreen screen={screen as ScreenId} key={screen} />
        ) : (
          <div class="page page-denied">🔒 هذه الصفحة غير متاحة لحسابك.</div>
        )}
      </main>
      <ApprovalDialog />
    </div>
  );
}
