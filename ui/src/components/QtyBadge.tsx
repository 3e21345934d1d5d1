/** Red at or below zero, amber at or below the alert threshold, green otherwise. */
export function qtyTone(qty: number, threshold: number): 'red' | 'amber' | 'green' {
  if (qty <= 0) return 'red';
  if (qty <= threshold) return 'amber';
  return 'green';
}

export function QtyBadge({ qty, threshold }: { qty: number; threshold: number }) {
  return <span class={`badge badge-${qtyTone(qty, threshold)} num`} dir="ltr">{qty}</span>;
}
