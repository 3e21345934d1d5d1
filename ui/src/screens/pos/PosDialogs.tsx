import { CartDiscountDialog } from './CartDiscountDialog';
import { CustomerPicker } from './CustomerPicker';
import { DeliveryOrderDialog } from './DeliveryOrderDialog';
import { HeldCartsDialog } from './HeldCartsDialog';
import { LineEditor } from './LineEditor';
import { PaymentPanel } from './PaymentPanel';
import { dialogs } from './posDialogs';
import { QuickCreateDialog } from './QuickCreateDialog';
import { VariantPicker } from './VariantPicker';

/** The counter's dialogs; the customer dialog may open above the payment panel. */
export function PosDialogs() {
  return (
    <>
      {dialogs.picker.value && <VariantPicker request={dialogs.picker.value} />}
      {dialogs.quickCreate.value !== null && <QuickCreateDialog code={dialogs.quickCreate.value} />}
      {dialogs.lineEditor.value !== null && <LineEditor lineKey={dialogs.lineEditor.value} />}
      {dialogs.discount.value && <CartDiscountDialog />}
      {dialogs.held.value && <HeldCartsDialog />}
      {dialogs.delivery.value && <DeliveryOrderDialog />}
      {dialogs.payment.value && <PaymentPanel priced={dialogs.payment.value} />}
      {dialogs.customer.value && <CustomerPicker />}
    </>
  );
}
