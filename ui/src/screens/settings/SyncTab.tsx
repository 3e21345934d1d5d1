import { Icon } from '../../components/Icon';
import { useSyncStatus } from '../../components/useSyncStatus';
import { ConflictsCard } from './ConflictsCard';
import { LinkDetails } from './LinkDetails';
import { PairingForm } from './PairingForm';
import type { WorkingCopy } from './workingCopy';

interface SyncTabProps {
  copy: WorkingCopy | null;
  onEdit: (changes: WorkingCopy) => void;
}

/** The link with the online-store platform: pairing, its state and the overselling alerts. */
export function SyncTab({ copy, onEdit }: SyncTabProps) {
  const status = useSyncStatus();
  return (
    <div class="settings-stack">
      <section class="card settings-narrow" aria-label="الحالة">
        <div class="card-head">
          <h2 class="card-title">
            <Icon name={status?.paired ? 'cloud' : 'cloudOff'} />
            الحالة
          </h2>
          {status && (
            <span class={status.paired ? 'badge badge-green' : 'badge badge-grey'}>
              {status.paired ? 'مرتبط' : 'محلي فقط'}
            </span>
          )}
        </div>
        {status && (status.paired ? <LinkDetails status={status} copy={copy} onEdit={onEdit} /> : <PairingForm />)}
      </section>
      <ConflictsCard />
    </div>
  );
}
