import { useState } from 'preact/hooks';
import type { ExportRows } from '../bridge/commands';
import { writeCsv, writeXlsx, type TableColumn, type TableFormat } from '../files/tableFile';
import { downloadBytesFile, downloadTextFile, utcDate } from '../output/download';
import { runActionAsync } from '../state/actions';
import { Icon } from './Icon';
import { Modal } from './Modal';

export interface ExportColumn extends TableColumn {
  key: string;
}

interface ExportDialogProps {
  title: string;
  /** The file's name before the date and extension ("products"). */
  fileStem: string;
  load: () => Promise<ExportRows>;
  columns: (rows: ExportRows) => ExportColumn[];
  onClose: () => void;
}

const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** Writes what the core exported as a CSV or an Excel file and offers it as a download. */
export function ExportDialog({ title, fileStem, load, columns, onClose }: ExportDialogProps) {
  const [busy, setBusy] = useState(false);

  const save = async (format: TableFormat) => {
    setBusy(true);
    const done = await runActionAsync(async () => {
      const rows = await load();
      const cols = columns(rows);
      const cells = rows.map((row) => cols.map((c) => row[c.key] ?? ''));
      const name = `${fileStem}-${utcDate()}.${format}`;
      if (format === 'csv') downloadTextFile(name, await writeCsv(cols, cells));
      else downloadBytesFile(name, await writeXlsx(title, cols, cells), XLSX_TYPE);
      return rows.length;
    }, 'تم التصدير');
    setBusy(false);
    if (done !== undefined) onClose();
  };

  return (
    <Modal title={`تصدير: ${title}`} onClose={onClose}>
      <p class="muted">اختر نوع الملف:</p>
      <div class="export-choices">
        <button type="button" class="btn btn-secondary" disabled={busy} onClick={() => void save('xlsx')}>
          <Icon name="download" />
          ملف Excel (.xlsx)
        </button>
        <button type="button" class="btn btn-secondary" disabled={busy} onClick={() => void save('csv')}>
          <Icon name="download" />
          ملف CSV
        </button>
      </div>
    </Modal>
  );
}
