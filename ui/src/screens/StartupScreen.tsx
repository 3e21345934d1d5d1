import { Mark } from '../components/Mark';
import { appState } from '../state/app';

interface StartupScreenProps {
  fading?: boolean;
}

export function StartupScreen({ fading = false }: StartupScreenProps) {
  const failed = appState.phase.value === 'error';
  return (
    <div class={fading ? 'startup is-fading' : 'startup'}>
      <div class="startup-body">
        <Mark size="lg" />
        <h1 class="startup-title">Qasirola POS</h1>
        <p class="startup-line">نقطة البيع الاحترافية · Caisse professionnelle</p>
        {failed ? (
          <div class="startup-error" role="alert">
            <h2>تعذر فتح البيانات</h2>
            <p class="startup-error-message">{appState.error.value}</p>
            <p class="startup-error-hint">إذا غيّرت المتصفح أو الجهاز، استرجع آخر نسخة احتياطية بكلمة سر الاسترجاع.</p>
          </div>
        ) : (
          <div class="startup-progress">
            <div class="progress">
              <span class="progress-bar" />
            </div>
            <p>جارٍ فتح البيانات المشفّرة…</p>
          </div>
        )}
      </div>
      <footer class="startup-footer">
        <span>🔒 بياناتك مشفّرة على هذا الجهاز</span>
        <span class="version" dir="ltr">
          v{appState.version.value}
        </span>
      </footer>
    </div>
  );
}
