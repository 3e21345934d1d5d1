import { Icon } from '../Icon';
import { chooseLanguage, pressKey } from './keyboard';
import { osk } from './oskState';

function Preview() {
  const chars = [...osk.preview.value];
  const caret = Math.min(osk.caret.value, chars.length);
  return (
    <bdi class="osk-preview" data-testid="osk-preview">
      {chars.slice(0, caret).join('')}
      <span class="osk-caret" aria-hidden="true" />
      {chars.slice(caret).join('')}
    </bdi>
  );
}

function Tool({ label, active, onPress }: { label: string; active?: boolean; onPress: () => void }) {
  return (
    <button
      type="button"
      tabIndex={-1}
      class={active ? 'osk-tool is-active' : 'osk-tool'}
      aria-pressed={active}
      onPointerDown={(e) => {
        e.preventDefault();
        onPress();
      }}
    >
      {label}
    </button>
  );
}

/** Above the keys: the field's caption, its text with the caret, and the layout tools. */
export function KeyboardStrip() {
  const layout = osk.layout.value;
  const lang = osk.lang.value;
  const letters = layout !== 'num';
  return (
    <div class="osk-strip">
      {osk.label.value && <span class="osk-label">{osk.label.value}</span>}
      <Preview />
      <span class="osk-tools">
        {layout === 'num' && osk.numVariant.value !== 'pin' && (
          <Tool label={lang === 'ar' ? 'أ ب ج' : 'ABC'} onPress={() => pressKey('{abc}')} />
        )}
        {letters && (
          <>
            <Tool label="123" onPress={() => pressKey('{num}')} />
            <Tool label="عربي" active={lang === 'ar'} onPress={() => chooseLanguage('ar')} />
            <Tool label="Français" active={lang === 'fr'} onPress={() => chooseLanguage('fr')} />
          </>
        )}
        <button
          type="button"
          tabIndex={-1}
          class="osk-hide"
          aria-label="إخفاء لوحة المفاتيح"
          title="إخفاء لوحة المفاتيح"
          onPointerDown={(e) => {
            e.preventDefault();
            pressKey('{hide}');
          }}
        >
          <Icon name="keyboard" size={20} />
          <Icon name="x" size={16} />
        </button>
      </span>
    </div>
  );
}
