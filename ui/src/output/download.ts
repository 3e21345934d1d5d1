import { base64ToBytes } from '../bridge';

/** Hands bytes to the browser's download facility under `name`. */
export function offerDownload(name: string, base64: string, type = 'application/octet-stream'): void {
  offerBlob(name, new Blob([base64ToBytes(base64) as BlobPart], { type }));
}

/** Offers a text (a CSV export…) as a downloaded file, by the same path as the backups. */
export function downloadTextFile(name: string, text: string, type = 'text/csv;charset=utf-8'): void {
  offerBlob(name, new Blob([text], { type }));
}

function offerBlob(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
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

/** Offers bytes made here (an Excel workbook…) as a downloaded file. */
export function downloadBytesFile(name: string, bytes: Uint8Array, type: string): void {
  offerBlob(name, new Blob([bytes as BlobPart], { type }));
}
