export const MOVEMENT_KIND_LABELS: Readonly<Record<string, string>> = {
  opening: 'رصيد افتتاحي',
  sale: 'بيع',
  return: 'إرجاع',
  purchase: 'شراء',
  adjustment: 'تعديل',
  damage: 'تالف',
  stocktake: 'جرد',
};

export const SYNC_STATE_LABELS: Readonly<Record<string, string>> = {
  pending: 'في الانتظار',
  synced: 'متزامن',
  local: 'محلي',
};

export function movementKindLabel(kind: string): string {
  return MOVEMENT_KIND_LABELS[kind] ?? kind;
}

export function syncStateLabel(state: string): string {
  return SYNC_STATE_LABELS[state] ?? state;
}

/** "+3" for positive quantities, "-2" and "0" as they are. */
export function signedQty(qty: number): string {
  return qty > 0 ? `+${qty}` : String(qty);
}

export function qtyToneClass(qty: number): string {
  return qty > 0 ? 'tone-green' : qty < 0 ? 'tone-red' : '';
}
