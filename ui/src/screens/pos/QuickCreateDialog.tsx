import { actorCan } from '../../state/app';
import { QuickProductDialog } from '../products/QuickProductDialog';
import { enterCode } from './codeEntry';
import { dialogs } from './posDialogs';
import { focusSearch } from './searchField';

export function QuickCreateDialog({ code }: { code: string }) {
  const close = () => {
    dialogs.quickCreate.value = null;
    setTimeout(focusSearch, 0);
  };

  return (
    <QuickProductDialog
      code={code}
      title="باركود جديد: إضافة منتج وبيعه"
      note={
        <>
          الرمز <bdi class="code-text">{code}</bdi> غير موجود. أدخل الاسم والثمن، فيُحفظ المنتج ويُضاف للسلة.
        </>
      }
      nameLabel="اسم المنتج"
      button="حفظ وإضافة للسلة"
      withCost={actorCan('view_costs')}
      trackStock={false}
      onCreated={async () => {
        close();
        await enterCode(code);
      }}
      onClose={close}
    />
  );
}
