import type { ProofPhoto } from '../../bridge/commands';
import type { ShrunkImage } from '../../images';

export function proofOf(photo: ShrunkImage | null): ProofPhoto | null {
  return photo ? { dataUrl: photo.dataUrl, width: photo.width, height: photo.height } : null;
}
