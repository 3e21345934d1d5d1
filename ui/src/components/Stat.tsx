import type { ComponentChildren } from 'preact';

/** A figure card of a screen's head. */
export function Stat({ label, value, tone }: { label: string; value: ComponentChildren; tone?: 'red' | 'green' }) {
  return (
    <div class="stat">
      <span class="stat-label">{label}</span>
      <span class={tone ? `stat-value tone-${tone}` : 'stat-value'} dir="ltr">
        {value}
      </span>
    </div>
  );
}
