import { DocumentsCard } from './DocumentsCard';
import { IdentityCard } from './IdentityCard';
import { ReceiptPreview } from './ReceiptPreview';
import type { CopyTabProps } from './tabProps';

export function StoreTab(props: CopyTabProps) {
  return (
    <div class="settings-columns">
      <div class="settings-stack">
        <IdentityCard {...props} />
      </div>
      <div class="settings-stack">
        <ReceiptPreview copy={props.copy} />
        <DocumentsCard {...props} />
      </div>
    </div>
  );
}
