import { formatMoney } from '../../format';
import type { FigureLine } from './summaryLines';

export function FigureList({ lines }: { lines: FigureLine[] }) {
  return (
    <dl class="figure-list">
      {lines.map((line) => (
        <div class="figure-line" key={line.label}>
          <dt>{line.label}</dt>
          <dd class="num" dir="ltr">
            {formatMoney(line.amount)}
          </dd>
        </div>
      ))}
    </dl>
  );
}
