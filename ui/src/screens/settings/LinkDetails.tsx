import { call, type SyncStatus } from '../../bridge';
import { confirmAction } from '../../components/ConfirmDialog';
import { formatRelative } from '../../format';
import { runActionAsync } from '../../state/actions';
import type { WorkingCopy } from './workingCopy';

const SHARED_CHOICES: readonly { key: string; label: string }[] = [
  {
    key: 'share_customers',
    label:
      'إرسال هاتف واسم الزبون (عند إدخالهما في البيع) إلى قائمة زبائن متجرك في المنصة، لطلب موافقته على العروض عبر واتساب. لا تُرسل المنتجات ولا الأرباح.',
  },
  {
    key: 'online_orders',
    label:
      'استيراد طلبات الموقع المسلَّمة: كل طلب سُلِّم للزبون يُسجَّل «طلب موقع» في المبيعات والأرباح، ويبقى مبلغه عند شركة التوصيل حتى تحصيله من «طلبات الموقع».',
  },
];

interface LinkDetailsProps {
  status: SyncStatus;
  /** The screen's settings, null until read. */
  copy: WorkingCopy | null;
  onEdit: (changes: WorkingCopy) => void;
}

/** The link as it stands, the two sharing choices and the link's own buttons. */
export function LinkDetails({ status, copy, onEdit }: LinkDetailsProps) {
  const choose = (key: string, on: boolean) => {
    const value = on ? '1' : '0';
    onEdit({ [key]: value });
    void runActionAsync(() => call('saveSettings', { values: { [key]: value } }), 'تم الحفظ');
  };
  const unpair = async () => {
    if (!(await confirmAction('فك ربط هذا الجهاز؟ تبقى بياناتك المحلية كما هي.'))) return;
    await runActionAsync(() => call('unpairDevice', {}));
  };

  return (
    <div class="link-details">
      <dl class="link-rows">
        <dt>المتجر</dt>
        <dd>{status.storeName ?? '—'}</dd>
        <dt>الجهاز</dt>
        <dd>{status.deviceName ?? '—'}</dd>
        <dt>آخر مزامنة</dt>
        <dd>{formatRelative(status.lastSyncAt)}</dd>
        <dt>حركات في الانتظار</dt>
        <dd>{status.pendingMovements}</dd>
      </dl>
      {status.lastError && <p class="form-error">{status.lastError}</p>}
      {copy && (
        <div class="checks">
          {SHARED_CHOICES.map(({ key, label }) => (
            <label class="check" key={key}>
              <input
                type="checkbox"
                name={key}
                checked={copy[key] !== '0'}
                onChange={(e) => choose(key, (e.currentTarget as HTMLInputElement).checked)}
              />
              {label}
            </label>
          ))}
        </div>
      )}
      {status.onlineError && <p class="form-error">طلبات الموقع: {status.onlineError}</p>}
      <div class="row">
        <button
          type="button"
          class="btn btn-primary"
          disabled={status.syncing}
          onClick={() => void runActionAsync(() => call('syncNow', {}))}
        >
          مزامنة الآن
        </button>
        <button type="button" class="btn btn-danger" onClick={() => void unpair()}>
          فك الربط
        </button>
      </div>
    </div>
  );
}
