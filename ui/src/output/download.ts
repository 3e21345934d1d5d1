import { base64ToBytes } from '../bridge';

/** Hands bytes to the browser's download facility under `name`. */
export function offerDownload(name: string, base64: string, type = 'application/octet-stream'): void {
  const bytes = base64ToBytes(base64);
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 10000);
}

/** Today's date in UTC as YYYY-MM-DD. */
export function utcDate(now = new Date()): string {
  return now.toISOString().slice(0, 10);
}
