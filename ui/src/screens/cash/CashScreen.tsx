import { DrawerView } from './DrawerView';
import '../../components/lists.css';
import '../products/products.css';
import './cash.css';

export function CashScreen() {
  return (
    <div class="page page-wide cash-page">
      <h1 class="page-title">الصندوق</h1>
      <DrawerView />
    </div>
  );
}
