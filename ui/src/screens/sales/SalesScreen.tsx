import { useState } from 'preact/hooks';
import { TabBar } from '../../components/TabBar';
import { DeliveryOrdersTab } from './DeliveryOrdersTab';
import { SalesTab } from './SalesTab';
import '../../components/lists.css';
import './sales.css';

const TABS = [
  { id: 'sales', label: 'المبيعات' },
  { id: 'delivery', label: 'طلبات أُرسلت للمنصة' },
] as const;

type Tab = (typeof TABS)[number]['id'];

export function SalesScreen() {
  const [tab, setTab] = useState<Tab>('sales');
  return (
    <div class="page page-wide sales-page">
      <header class="page-head">
        <h1 class="page-title">الفواتير</h1>
      </header>
      <TabBar tabs={TABS} current={tab} onChoose={setTab} />
      {tab === 'sales' ? <SalesTab /> : <DeliveryOrdersTab />}
    </div>
  );
}
