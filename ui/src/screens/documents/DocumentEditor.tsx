import { useEffect, useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { ProductListRow } from '../../bridge/commands';
import type { DocumentInput, DocumentType } from '../../bridge/documentTypes';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { runActionAsync } from '../../state/actions';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { CustomerFields, type CustomerValues } from './CustomerFields';
import {
  blankRow,
  defaultTaxBp,
  EDITOR_TITLE_EDIT,
  EDITOR_TITLE_NEW,
  lineInputs,
  placeProduct,
  rowFromLine,
  todayUtc,
  type EditorRow,
} from './documentsModel';
import { EditorTotals } from './EditorTotals';
import { LinesTable } from './LinesTable';
import { ProductSearch } from './ProductSearch';
import { useDocumentTotals } from './useDocumentTotals';

/** A new document of `type`, or the document `documentId` to edit. */
export interface EditorTarget {
  type: DocumentType;
  documentId?: string;
}

interface DocumentEditorProps {
  target: EditorTarget;
  onClose: () => void;
  onSaved: (type: DocumentType, id: string) => void;
}

const NEW_CUSTOMER: CustomerValues = { customerId: '', name: '', phone: '', address: '', ice: '', issueDate: '' };

export function DocumentEditor({ target, onClose, onSaved }: DocumentEditorProps) {
  const { type, documentId } = target;
  const [customer, setCustomer] = useState<CustomerValues>({ ...NEW_CUSTOMER, issueDate: todayUtc() });
  const [rows, setRows] = useState<EditorRow[]>([]);
  const [notes, setNotes] = useState('');
  const [taxBp, setTaxBp] = useState(0);
  const [saving, setSaving] = useState(false);
  const live = useDocumentTotals(rows, documentId);

  useEffect(() => {
    let current = true;
    void (async () => {
      const setting = await call('getSetting', { key: 'default_tax_rate' }).catch(() => '');
      const defaultBp = defaultTaxBp(setting);
      if (!current) return;
      setTaxBp(defaultBp);
      if (!documentId) {
        setRows([blankRow(defaultBp)]);
        return;
      }
      try {
        const { document: doc, lines } = await call('getDocument', { documentId });
        if (!current) return;
        setCustomer({
          customerId: doc.customer_id,
          name: doc.customer_name,
          phone: doc.customer_phone,
          address: doc.customer_address,
          ice: doc.customer_ice,
          issueDate: doc.issue_date,
        });
        setNotes(doc.notes);
        setRows(lines.length ? lines.map(rowFromLine) : [blankRow(defaultBp)]);
      } catch (e) {
        toast(errorMessage(e), 'error', ERROR_TOAST_MS);
        onClose();
      }
    })();
    return () => {
      current = false;
    };
  }, [documentId]);

  const changeRow = (key: number, changes: Partial<EditorRow>) =>
    setRows((all) => all.map((r) => (r.key === key ? { ...r, ...changes } : r)));
  const removeRow = (key: number) => setRows((all) => (all.length > 1 ? all.filter((r) => r.key !== key) : all));
  const addProduct = (product: ProductListRow) => setRows((all) => placeProduct(all, product));

  async function save() {
    let lines;
    try {
      lines = lineInputs(rows);
    } catch (e) {
      toast(errorMessage(e), 'error', ERROR_TOAST_MS);
      return;
    }
    const optional = (text: string) => (text.trim() ? text.trim() : undefined);
    const input: DocumentInput = {
      type,
      customerName: customer.name.trim(),
      lines,
      notes: notes.trim(),
      ...(customer.customerId ? { customerId: customer.customerId } : {}),
      ...(optional(customer.phone) ? { customerPhone: optional(customer.phone) } : {}),
      ...(optional(customer.address) ? { customerAddress: optional(customer.address) } : {}),
      ...(optional(customer.ice) ? { customerIce: optional(customer.ice) } : {}),
      ...(customer.issueDate ? { issueDate: customer.issueDate } : {}),
    };
    setSaving(true);
    try {
      if (documentId) {
        const done = await runActionAsync(() => call('updateDocument', { documentId, input }), 'تم الحفظ');
        if (done !== undefined) onSaved(type, documentId);
      } else {
        const made = await runActionAsync(() => call('createDocument', { input }), 'تم الحفظ');
        if (made) onSaved(type, made.id);
      }
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal
      wide
      title={documentId ? EDITOR_TITLE_EDIT : EDITOR_TITLE_NEW[type]}
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn btn-primary" disabled={saving || customer.name.trim() === ''} onClick={() => void save()}>
            حفظ
          </button>
          <button type="button" class="btn btn-ghost" onClick={onClose}>
            إلغاء
          </button>
        </>
      }
    >
      <div class="document-editor">
        <CustomerFields values={customer} onChange={(changes) => setCustomer((c) => ({ ...c, ...changes }))} />
        <ProductSearch onChoose={addProduct} />
        <LinesTable rows={rows} live={live} onChange={changeRow} onRemove={removeRow} />
        <div class="document-editor-foot">
          <button type="button" class="btn btn-secondary" onClick={() => setRows((all) => [...all, blankRow(taxBp)])}>
            <Icon name="plus" />
            سطر حر
          </button>
          <EditorTotals live={live} />
        </div>
        <label class="field">
          <span>ملاحظات</span>
          <textarea rows={2} value={notes} onInput={(e) => setNotes((e.currentTarget as HTMLTextAreaElement).value)} />
        </label>
      </div>
    </Modal>
  );
}
