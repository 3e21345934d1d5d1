import { Icon } from '../../components/Icon';
import { CopyField } from './CopyField';
import { LogoBox } from './LogoBox';
import type { CopyTabProps } from './tabProps';
import { STORE_KEYS } from './workingCopy';

/** The shop's identity, its legal identifiers and its receipt. */
export function IdentityCard({ copy, onEdit, onSave }: CopyTabProps) {
  const field = { copy, onEdit };
  return (
    <section class="card" aria-label="هوية المحل">
      <h2 class="card-title">
        <Icon name="settings" />
        هوية المحل
      </h2>
      <LogoBox copy={copy} onEdit={onEdit} />
      <div class="grid-2">
        <CopyField label="الاسم التجاري" name="store_name" {...field} />
        <CopyField label="الاسم القانوني (الشركة)" name="store_legal_name" placeholder="SARL …" {...field} />
        <CopyField label="النشاط" name="store_activity" placeholder="Alimentation générale" {...field} />
        <CopyField label="الهاتف" name="store_phone" {...field} />
        <CopyField label="العنوان" name="store_address" {...field} />
        <CopyField label="المدينة" name="store_city" {...field} />
        <CopyField label="البريد الإلكتروني" name="store_email" ltr {...field} />
        <CopyField label="الموقع" name="store_website" ltr {...field} />
      </div>

      <h3 class="section-title">المعلومات القانونية</h3>
      <div class="grid-2">
        <CopyField label="ICE" name="store_ice" maxLength={15} ltr {...field} />
        <CopyField label="IF (التعريف الضريبي)" name="store_if" {...field} />
        <CopyField label="RC (السجل التجاري)" name="store_rc" {...field} />
        <CopyField label="Patente" name="store_patente" {...field} />
        <CopyField label="CNSS" name="store_cnss" {...field} />
        <CopyField label="البنك" name="store_bank" {...field} />
        <CopyField label="RIB (24 رقم)" name="store_rib" ltr wide {...field} />
      </div>

      <h3 class="section-title">الإيصال</h3>
      <div class="grid-2">
        <CopyField label="رسالة أسفل الإيصال" name="receipt_footer" {...field} />
        <label class="field">
          <span>عرض الطابعة</span>
          <select
            name="receipt_width"
            value={copy.receipt_width === '80' ? '80' : '58'}
            onChange={(e) => onEdit({ receipt_width: (e.currentTarget as HTMLSelectElement).value })}
          >
            <option value="58">58mm</option>
            <option value="80">80mm</option>
          </select>
        </label>
      </div>
      <div class="row">
        <button type="button" class="btn btn-primary" onClick={() => void onSave(STORE_KEYS)}>
          حفظ
        </button>
      </div>
    </section>
  );
}
