import { BackupCard } from '../../components/BackupCard';
import { JournalCard } from '../../components/JournalCard';
import { RecoveryPasswordCard } from './RecoveryPasswordCard';
import { SecondBackupCard } from './SecondBackupCard';
import { SaveStateLine } from './SaveStateLine';

/** The journal check, the recovery password, the save state, the backups and their second place. */
export function SecurityTab() {
  return (
    <div class="settings-columns">
      <div class="settings-stack">
        <JournalCard>
          <RecoveryPasswordCard />
          <SaveStateLine />
        </JournalCard>
      </div>
      <div class="settings-stack">
        <BackupCard />
        <SecondBackupCard />
      </div>
    </div>
  );
}
