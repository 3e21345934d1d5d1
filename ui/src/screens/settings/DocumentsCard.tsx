import { Icon } from '../../components/Icon';
import { CopyField } from './CopyField';
import { SampleInvoicePreview } from './SampleInvoicePreview';
import type { CopyTabProps } from './tabProps';
import { DOC_TEMPLATES, STORE_KEYS } from './workingCopy';

/** How invoices and quotes look and what they say by default. */
export function DocumentsCard({ copy, onEdit, onSave }: CopyTabProps) {
  const field = { copy, onEdit };
  return (
    <section class="card" aria-label="الفواتير وعروض الأثمنة">
      <h2 class="card-title">
        <Icon name="doc" />
        الفواتير وعروض الأثمنة
      </h2>
      <div class="template-row" role="group" aria-label="القالب">
        {DOC_TEMPLATES.map((t) => (
          <button
            key={t.id}
            type="button"
            class={copy.doc_template === t.id ? 'btn template-btn is-active' : 'btn template-btn'}
            aria-pressed={copy.doc_template === t.id}
            onClick={() => onEdit({ doc_template: t.id })}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div class="grid-2">
        <label class="field">
          <span>اللون</span>
          <input
            type="color"
            name="doc_color"
            value={/^#[0-9a-fA-F]{6}$/.test(copy.doc_color ?? '') ? copy.doc_color : '#2563eb'}
            onInput={(e) => onEdit({ doc_color: (e.currentTarget as HTMLInputElement).value })}
          />
        </label>
        <label class="field">
          <span>لغة الوثائق</span>
          <select
            name="doc_language"
            value={copy.doc_language === 'ar' ? 'ar' : 'fr'}
            onChange={(e) => onEdit({ doc_language: (e.currentTarget as HTMLSelectElement).value })}
          >
            <option value="fr">Français</option>
            <option value="ar">العربية</option>
          </select>
        </label>
        <CopyField label="أجل الأداء (يوم)" name="invoice_due_days" min={0} {...field} />
        <CopyField label="صلاحية العرض (يوم)" name="quote_valid_days" min={1} {...field} />
        <CopyField label="شروط الأداء" name="doc_terms" {...field} />
        <CopyField label="تذييل الوثائق" name="doc_footer" placeholder="Merci pour votre confiance" {...field} />
      </div>
      <div class="row">
        <button type="button" class="btn btn-primary" onClick={() => void onSave(STORE_KEYS)}>
          حفظ
        </button>
        <span class="muted">المعاينة تتحدث مباشرة ↓</span>
      </div>
      <SampleInvoicePreview copy={copy} />
    </section>
  );
}
