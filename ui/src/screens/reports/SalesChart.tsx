import { useState } from 'preact/hooks';
import type { DayRow } from '../../bridge/reportTypes';
import { chartBars } from './reportsModel';

const SLOT = 80;
const BAR = 52;
const PLOT = 150;
const LABELS = 24;

/**
 * Bars of the days, oldest on the right as the page reads. Each bar tells its day, total and count
 * on hover (its title) and on focus (the line above the chart).
 */
export function SalesChart({ days }: { days: readonly DayRow[] }) {
  const [active, setActive] = useState<number | null>(null);
  const bars = chartBars(days);
  const width = bars.length * SLOT;
  const xOf = (i: number) => (bars.length - 1 - i) * SLOT + (SLOT - BAR) / 2;

  return (
    <div class="sales-chart">
      <p class="chart-hint" aria-live="polite">
        {active !== null && bars[active] ? <bdi>{bars[active].hint}</bdi> : '\u00a0'}
      </p>
      <svg viewBox={`0 0 ${width} ${PLOT + LABELS}`} role="list" aria-label="المبيعات اليومية">
        <line class="chart-axis" x1={0} x2={width} y1={PLOT} y2={PLOT} />
        {bars.map((bar, i) => {
          const shop = (bar.shopHeight / 100) * PLOT;
          const online = (bar.onlineHeight / 100) * PLOT;
          return (
            <g
              key={bar.day}
              role="listitem"
              tabIndex={0}
              aria-label={bar.hint}
              data-day={bar.day}
              class={active === i ? 'chart-bar is-active' : 'chart-bar'}
              onMouseEnter={() => setActive(i)}
              onMouseLeave={() => setActive(null)}
              onFocus={() => setActive(i)}
              onBlur={() => setActive(null)}
            >
              <title>{bar.hint}</title>
              <rect class="chart-hit" x={xOf(i) - (SLOT - BAR) / 2} y={0} width={SLOT} height={PLOT} />
              <rect class="chart-shop" x={xOf(i)} y={PLOT - shop} width={BAR} height={shop} rx={3} />
              {online > 0 && <rect class="chart-online" x={xOf(i)} y={PLOT - shop - online} width={BAR} height={online} rx={3} />}
              <text class="chart-label" x={xOf(i) + BAR / 2} y={PLOT + 18} text-anchor="middle">
                {bar.label}
              </text>
            </g>
          );
        })}
      </svg>
    </div>
  );
}
