import { BackupCard } from '../components/BackupCard';
import { JournalCard } from '../components/JournalCard';

/** The owner's settings. For now its security part: journal check and backups. */
export function SettingsScreen() {
  return (
    <div class="page">
      <h1 class="page-title">الإعدادات</h1>
      <h2 class="page-subtitle">الحماية والنسخ</h2>
      <div class="card-grid">
        <JournalCard />
        <BackupCard />
      </div>
    </div>
  );
}
