import { useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { ImportReport } from '../../bridge/commands';
import { FilePicker } from '../../components/FilePicker';
import { Modal } from '../../components/Modal';
import { guessMapping, importLines, PRODUCT_COLUMNS, type ColumnMapping, type ProductField } from '../../files/productColumns';
import { readTableFile, TABLE_FILE_ACCEPT, type Table } from '../../files/tableFile';
import { runActionAsync } from '../../state/actions';
import { toast } from '../../state/toasts';

const PREVIEW_ROWS = 5;

interface ImportProductsDialogProps {
  onClose: () => void;
}

/** A products file: read here, mapped column by column, judged and written by the core. */
export function ImportProductsDialog({ onClose }: ImportProductsDialogProps) {
  const [file, setFile] = useState<File | null>(null);
  const [table, setTable] = useState<Table | null>(null);
  const [mapping, setMapping] = useState<ColumnMapping>([]);
  const [report, setReport] = useState<ImportReport | null>(null);
  const [fileLines, setFileLines] = useState<number[]>([]);
  const [busy, setBusy] = useState(false);

  const pick = async (picked: File | null) => {
    setFile(picked);
    setTable(null);
    setReport(null);
    if (!picked) return;
    try {
      const read = await readTableFile(picked.name, await picked.arrayBuffer());
      if (read.length < 2) throw new Error('الملف فارغ: لا يوجد فيه سطر بعد سطر العناوين.');
      setTable(read);
      setMapping(guessMapping(read[0]!.cells));
    } catch (e) {
      toast(errorMessage(e), 'error');
    }
  };

  const run = async (dryRun: boolean) => {
    if (!table) return;
    const { lines, fileLines: numbers } = importLines(table, mapping);
    setBusy(true);
    setReport(null);
    const result = await runActionAsync(() => call('importProducts', { rows: lines, dryRun }));
    setBusy(false);
    if (!result) return;
    setFileLines(numbers);
    if (result.written) {
      toast(`تم استيراد ${result.products} منتج`, 'ok');
      onClose();
    } else {
      setReport(result);
    }
  };

  const setColumn = (column: number, field: ProductField | '') =>
    setMapping(mapping.map((f, i) => (i === column ? field : f === field && field ? '' : f)));

  const headers = table?.[0]?.cells ?? [];
  const preview = table?.slice(1, 1 + PREVIEW_ROWS) ?? [];
  const hasName = mapping.includes('name');

  return (
    <Modal
      title="استيراد منتجات"
      wide
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn btn-secondary" disabled={!table || !hasName || busy} onClick={() => void run(true)}>
            تحقق من الملف
          </button>
          <button type="button" class="btn btn-primary" disabled={!table || !hasName || busy} onClick={() => void run(false)}>
            استيراد
          </button>
        </>
      }
    >
      <FilePicker accept={TABLE_FILE_ACCEPT} label="ملف المنتجات" file={file} onChange={(f) => void pick(f)} />
      <p class="muted import-hint">
        ملف CSV أو Excel، سطره الأول عناوين الأعمدة. سطر فيه «نوع الخيار» و«الخيار» هو لون أو مقاس للمنتج الذي يحمل
        نفس الاسم، والباركود والكمية فيه للخيار. لا يُكتب أي شيء إلا إذا كان الملف كله صحيحاً.
      </p>
      {table && (
        <>
          <p class="import-count">
            {table.length - 1} سطر
            {!hasName && <span class="import-warn"> · اختر عمود الاسم</span>}
          </p>
          <div class="table-wrap import-preview">
            <table class="data-table">
              <thead>
                <tr>
                  {headers.map((header, column) => (
                    <th key={column}>
                      <div class="import-header" dir="auto">
                        {header || '—'}
                      </div>
                      <select
                        class="toolbar-select"
                        aria-label={`عمود ${header}`}
                        value={mapping[column] ?? ''}
                        onChange={(e) => setColumn(column, (e.currentTarget as HTMLSelectElement).value as ProductField | '')}
                      >
                        <option value="">— تجاهل —</option>
                        {PRODUCT_COLUMNS.map((c) => (
                          <option key={c.field} value={c.field}>
                            {c.header}
                          </option>
                        ))}
                      </select>
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {preview.map((row) => (
                  <tr key={row.line}>
                    {headers.map((_, column) => (
                      <td key={column} dir="auto">
                        {row.cells[column] ?? ''}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </>
      )}
      {report && <ImportReportView report={report} fileLines={fileLines} />}
    </Modal>
  );
}

function ImportReportView({ report, fileLines }: { report: ImportReport; fileLines: number[] }) {
  if (report.errorCount === 0) {
    return (
      <p class="import-ready" role="status">
        الملف صحيح: {report.products} منتج، {report.variants} خيار، {report.categories} فئة جديدة، {report.movements} رصيد
        افتتاحي. اضغط «استيراد» لحفظه.
      </p>
    );
  }
  const more = report.errorCount - report.errors.length;
  return (
    <div class="import-errors" role="alert">
      <p>لم يُستورد أي شيء: {report.errorCount} سطر فيه خطأ.</p>
      <ul>
        {report.errors.map((e) => (
          <li key={e.row}>
            <strong>السطر {fileLines[e.row - 1] ?? e.row + 1}:</strong> {e.message}
          </li>
        ))}
      </ul>
      {more > 0 && <p>و{more} أسطر أخرى فيها أخطاء.</p>}
    </div>
  );
}
