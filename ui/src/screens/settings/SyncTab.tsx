import { Icon } from '../../components/Icon';

/** The link with the platform. This version keeps the shop on this machine only. */
export function SyncTab() {
  return (
    <section class="card settings-narrow" aria-label="الحالة">
      <div class="card-head">
        <h2 class="card-title">
          <Icon name="cloudOff" />
          الحالة
        </h2>
        <span class="badge badge-grey">محلي فقط</span>
      </div>
      <p class="muted">
        يتم إرسال كميات المخزون فقط؛ مبيعاتك وأرباحك تبقى على هذا الجهاز.
      </p>
    </section>
  );
}
