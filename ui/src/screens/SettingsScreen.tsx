import { useEffect, useState } from 'preact/hooks';
import { call, errorMessage } from '../bridge';
import { TabBar } from '../components/TabBar';
import { useSyncStatus } from '../components/useSyncStatus';
import { runActionAsync } from '../state/actions';
import { ERROR_TOAST_MS, toast } from '../state/toasts';
import { DeviceTab } from './settings/DeviceTab';
import { RulesTab } from './settings/RulesTab';
import { SecurityTab } from './settings/SecurityTab';
import { StoreTab } from './settings/StoreTab';
import { SyncTab } from './settings/SyncTab';
import { UsersTab } from './settings/UsersTab';
import { valuesToSave, type WorkingCopy } from './settings/workingCopy';
import '../components/lists.css';
import './settings/settings.css';

type SettingsTab = 'store' | 'rules' | 'device' | 'users' | 'sync' | 'security';

const TABS: readonly { id: SettingsTab; label: string }[] = [
  { id: 'store', label: 'المحل والإيصال' },
  { id: 'rules', label: 'قواعد البيع' },
  { id: 'device', label: 'الطابعة والدرج' },
  { id: 'users', label: 'المستخدمون' },
  { id: 'sync', label: 'الربط مع المنصة' },
  { id: 'security', label: 'الحماية والنسخ' },
];

/** The owner's settings: the shop, the selling rules, this machine, the users, the link, the backups. */
export function SettingsScreen() {
  const [tab, setTab] = useState<SettingsTab>('store');
  // Taken once when the screen opens; the store and rules tabs edit it until "حفظ".
  const [copy, setCopy] = useState<WorkingCopy | null>(null);
  const openConflicts = useSyncStatus()?.openConflicts ?? 0;
  const tabs = TABS.map((t) => (t.id === 'sync' ? { ...t, badge: openConflicts } : t));

  useEffect(() => {
    call('getAllSettings', {})
      .then(setCopy)
      .catch((e) => toast(errorMessage(e), 'error', ERROR_TOAST_MS));
  }, []);

  const edit = (changes: WorkingCopy) => setCopy((current) => ({ ...(current ?? {}), ...changes }));
  const save = async (keys: readonly string[]) => {
    if (!copy) return;
    await runActionAsync(() => call('saveSettings', { values: valuesToSave(copy, keys) }), 'تم الحفظ');
  };

  return (
    <div class="page page-wide settings-page">
      <h1 class="page-title">الإعدادات</h1>
      <TabBar class="settings-tabs" tabs={tabs} current={tab} onChoose={setTab} />
      {tab === 'store' && copy && <StoreTab copy={copy} onEdit={edit} onSave={save} />}
      {tab === 'rules' && copy && <RulesTab copy={copy} onEdit={edit} onSave={save} />}
      {tab === 'device' && <DeviceTab />}
      {tab === 'users' && <UsersTab />}
      {tab === 'sync' && <SyncTab copy={copy} onEdit={edit} />}
      {tab === 'security' && <SecurityTab />}
    </div>
  );
}
