import { Icon } from '../../components/Icon';
import { CopyField } from './CopyField';
import type { CopyTabProps } from './tabProps';
import { discountBpFromPercent, discountPercentText, RULE_KEYS } from './workingCopy';

function CopyCheck({ label, name, copy, onEdit }: { label: string; name: string } & Omit<CopyTabProps, 'onSave'>) {
  return (
    <label class="check">
      <input
        type="checkbox"
        name={name}
        checked={copy[name] === '1'}
        onChange={(e) => onEdit({ [name]: (e.currentTarget as HTMLInputElement).checked ? '1' : '0' })}
      />
      {label}
    </label>
  );
}

/** The selling rules of the shop. */
export function RulesTab({ copy, onEdit, onSave }: CopyTabProps) {
  const field = { copy, onEdit };
  return (
    <section class="card settings-narrow" aria-label="قواعد البيع">
      <h2 class="card-title">
        <Icon name="percent" />
        قواعد البيع
      </h2>
      <div class="grid-2">
        <label class="field">
          <span>أقصى خصم للكاشير %</span>
          <input
            type="number"
            name="cashier_max_discount"
            min={0}
            max={100}
            step="any"
            defaultValue={discountPercentText(copy.cashier_max_discount_bp)}
            onInput={(e) =>
              onEdit({ cashier_max_discount_bp: discountBpFromPercent((e.currentTarget as HTMLInputElement).value) })
            }
          />
        </label>
        <CopyField label="مدة المزامنة (ثانية)" name="sync_interval_sec" min={10} {...field} />
      </div>
      <div class="checks">
        <CopyCheck label="الكاشير يستطيع الإرجاع" name="cashier_can_refund" {...field} />
        <CopyCheck label="السماح بالبيع عند نفاد المخزون (البضاعة في اليد)" name="allow_negative_stock" {...field} />
        <CopyCheck label="الأثمنة تشمل الضريبة (TTC)" name="prices_include_tax" {...field} />
      </div>
      <fieldset class="choice-group">
        <legend>القطع المحجوزة لطلبات أونلاين مؤكدة</legend>
        {[
          ['shop', 'الأولوية للمحل: يمكن بيعها مع تنبيه (مستحسن)'],
          ['online', 'الأولوية للأونلاين: لا تُباع في المحل'],
        ].map(([value, label]) => (
          <label class="check" key={value}>
            <input
              type="radio"
              name="reserved_priority"
              value={value}
              checked={(copy.reserved_priority || 'shop') === value}
              onChange={() => onEdit({ reserved_priority: value! })}
            />
            {label}
          </label>
        ))}
        <p class="muted small">الطلب المؤكد يحجز القطع ولا يُنقصها حتى «تم التسليم».</p>
      </fieldset>
      <div class="row">
        <button type="button" class="btn btn-primary" onClick={() => void onSave(RULE_KEYS)}>
          حفظ
        </button>
      </div>
    </section>
  );
}
