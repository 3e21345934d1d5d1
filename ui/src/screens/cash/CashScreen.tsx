import { useState } from 'preact/hooks';
import { TabBar } from '../../components/TabBar';
import { actorCan } from '../../state/app';
import { CashBookTab } from './CashBookTab';
import { DrawerView } from './DrawerView';
import '../../components/lists.css';
import '../products/products.css';
import './cash.css';

type CashTab = 'drawer' | 'book';

export function CashScreen() {
  const [tab, setTab] = useState<CashTab>('drawer');
  const tabs: { id: CashTab; label: string }[] = [{ id: 'drawer', label: 'الصندوق الحالي' }];
  if (actorCan('cash_book')) tabs.push({ id: 'book', label: '📒 دفتر الصندوق' });
  const shown = tabs.some((t) => t.id === tab) ? tab : 'drawer';
  return (
    <div class="page page-wide cash-page">
      <h1 class="page-title">الصندوق</h1>
      <TabBar class="cash-tabs" tabs={tabs} current={shown} onChoose={setTab} />
      {shown === 'drawer' ? <DrawerView /> : <CashBookTab />}
    </div>
  );
}
