import type { DocumentStatus } from '../../bridge/documentTypes';
import { STATUS_LABELS, STATUS_TONES } from './documentsModel';

export function StatusBadge({ status, small }: { status: DocumentStatus; small?: boolean }) {
  const tone = STATUS_TONES[status] ?? 'grey';
  return <span class={`badge ${small ? 'badge-sm ' : ''}badge-${tone}`}>{STATUS_LABELS[status] ?? status}</span>;
}
