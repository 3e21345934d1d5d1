import { useId } from 'preact/hooks';
import { Icon } from '../Icon';
import { setKeyboardEnabled, setKeyboardLanguage, setKeyboardLarge } from './keyboard';
import type { LetterLayout } from './layouts';
import { osk } from './oskState';

const hasTouchPoints = () => typeof navigator !== 'undefined' && (navigator.maxTouchPoints ?? 0) > 0;

const LANGUAGES: { id: LetterLayout; label: string }[] = [
  { id: 'ar', label: 'العربية' },
  { id: 'fr', label: 'Français (AZERTY)' },
];

/** This machine's keyboard settings, with a field to try it on; kept outside the shop's data. */
export function KeyboardSettings() {
  const langId = useId();
  return (
    <section class="card osk-settings">
      <h2 class="card-title">
        <Icon name="keyboard" />
        لوحة المفاتيح على الشاشة
      </h2>
      <p class="muted">لأجهزة اللمس (Tablet): عربي، فرنسي AZERTY، وأرقام كبيرة</p>
      <p class="osk-settings-touch">
        شاشة لمس على هذا الجهاز: <strong>{hasTouchPoints() ? 'نعم' : 'لا'}</strong>
      </p>
      <label class="check">
        <input
          type="checkbox"
          checked={osk.enabled.value}
          onChange={(e) => setKeyboardEnabled((e.currentTarget as HTMLInputElement).checked)}
        />{' '}
        تفعيل لوحة المفاتيح على الشاشة
      </label>
      <label class="check">
        <input
          type="checkbox"
          checked={osk.large.value}
          onChange={(e) => setKeyboardLarge((e.currentTarget as HTMLInputElement).checked)}
        />{' '}
        مفاتيح أكبر
      </label>
      <div class="field">
        <span id={langId}>اللغة الافتراضية للكتابة</span>
        <div class="segmented" role="group" aria-labelledby={langId}>
          {LANGUAGES.map((l) => (
            <button
              type="button"
              class={osk.defaultLang.value === l.id ? 'segment is-active' : 'segment'}
              aria-pressed={osk.defaultLang.value === l.id}
              onClick={() => setKeyboardLanguage(l.id)}
            >
              {l.label}
            </button>
          ))}
        </div>
      </div>
      <label class="field">
        <span>جرّب هنا</span>
        <input type="text" placeholder="المس الحقل لتظهر لوحة المفاتيح" />
      </label>
      <p class="note">
        تظهر عند لمس أي حقل وتختفي تلقائياً عند الكتابة بلوحة مفاتيح حقيقية. ماسح الباركود يعمل دائماً ولا يكتب في الحقول.
      </p>
    </section>
  );
}
