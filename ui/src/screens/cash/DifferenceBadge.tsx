import { formatMoney } from '../../format';
import { differenceTone } from './cashForms';

export function DifferenceBadge({ difference }: { difference: number }) {
  return (
    <span class={`badge badge-${differenceTone(difference)} num`} dir="ltr">
      {formatMoney(difference)}
    </span>
  );
}
