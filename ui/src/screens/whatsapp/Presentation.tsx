import type { WaMarketing } from '../../bridge';
import { PhoneMockup } from './PhoneMockup';
import { presentationOf } from './whatsappModel';

/** What the accountant does, with example conversations beside it. */
export function Presentation({ marketing }: { marketing: WaMarketing | null | undefined }) {
  const p = presentationOf(marketing);
  return (
    <section class="wa-hero">
      <div class="wa-pitch">
        <h2 class="wa-headline">{p.headline}</h2>
        <p class="wa-subheadline">{p.subheadline}</p>
        {p.note && <p class="wa-note">{p.note}</p>}
        <div class="wa-features">
          {p.features.map((f) => (
            <div class="card wa-feature" key={f.title}>
              <span class="wa-feature-icon" aria-hidden="true">
                {f.icon}
              </span>
              <strong class="wa-feature-title">{f.title}</strong>
              <span class="wa-feature-text">{f.text}</span>
            </div>
          ))}
        </div>
      </div>
      <PhoneMockup />
    </section>
  );
}
