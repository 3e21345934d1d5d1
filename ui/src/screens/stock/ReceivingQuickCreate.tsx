import { QuickProductDialog } from '../products/QuickProductDialog';
import type { ReceivedItem } from './receivingModel';

interface ReceivingQuickCreateProps {
  /** The unknown code as it is shown and stored. */
  code: string;
  onCreated: (item: ReceivedItem) => void;
  onClose: () => void;
}

/** An unknown barcode on the receipt: the product is created tracking stock and added at once. */
export function ReceivingQuickCreate({ code, onCreated, onClose }: ReceivingQuickCreateProps) {
  return (
    <QuickProductDialog
      code={code}
      title="منتج جديد"
      note={
        <>
          الباركود <bdi class="code-text">{code}</bdi> غير موجود. أنشئ المنتج وسيُضاف مباشرة لفاتورة الاستلام.
        </>
      }
      nameLabel="الاسم"
      button="إنشاء وإضافة"
      withCost
      trackStock
      onCreated={(p) => {
        onCreated({
          productId: p.id,
          variantId: null,
          name: p.name,
          price: p.price,
          currentCost: p.cost,
          variants: [],
          unitCost: p.costText,
        });
        onClose();
      }}
      onClose={onClose}
    />
  );
}
