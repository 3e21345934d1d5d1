import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { DocumentRow, DocumentStatus, DocumentType } from '../../bridge/documentTypes';
import { Icon } from '../../components/Icon';
import { SearchBox } from '../../components/SearchBox';
import { TabBar } from '../../components/TabBar';
import { useLoad } from '../../components/useLoad';
import { appState } from '../../state/app';
import { DocumentEditor, type EditorTarget } from './DocumentEditor';
import { DocumentsTable } from './DocumentsTable';
import { DocumentViewer } from './DocumentViewer';
import { DOCUMENT_TABS, NEW_BUTTON, STATUS_LABELS, TYPE_STATUSES } from './documentsModel';
import { YearCards } from './YearCards';
import '../../components/lists.css';
import './documents.css';

export function DocumentsScreen() {
  const [type, setType] = useState<DocumentType>('invoice');
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<DocumentStatus | ''>('');
  const [openId, setOpenId] = useState<string | null>(null);
  const [editing, setEditing] = useState<EditorTarget | null>(null);
  const focus = appState.docFocus.value;

  // Another screen asked for one document: its tab, with the document shown.
  useEffect(() => {
    if (!focus) return;
    appState.docFocus.value = null;
    showDocument(focus.type === 'quote' ? 'quote' : 'invoice', focus.id);
  }, [focus]);

  const [rows, loading] = useLoad(
    () => call('listDocuments', { type, ...(status ? { status } : {}), ...(search.trim() ? { search: search.trim() } : {}) }),
    [type, status, search],
    [] as DocumentRow[],
  );

  function chooseTab(next: DocumentType) {
    if (next !== type) setStatus('');
    setType(next);
  }

  function showDocument(docType: DocumentType, id: string) {
    chooseTab(docType);
    setEditing(null);
    setOpenId(id);
  }

  return (
    <div class="page page-wide documents-page">
      <header class="page-head">
        <h1 class="page-title">الوثائق</h1>
        <button type="button" class="btn btn-primary" onClick={() => setEditing({ type })}>
          <Icon name="plus" />
          {NEW_BUTTON[type]}
        </button>
      </header>
      <TabBar tabs={DOCUMENT_TABS} current={type} onChoose={chooseTab} label="نوع الوثيقة" />
      <YearCards type={type} />
      <div class="toolbar">
        <SearchBox placeholder="الرقم، الزبون أو الهاتف" value={search} onInput={setSearch} />
        <select
          class="toolbar-select"
          aria-label="الحالة"
          value={status}
          onChange={(e) => setStatus((e.currentTarget as HTMLSelectElement).value as DocumentStatus | '')}
        >
          <option value="">كل الحالات</option>
          {TYPE_STATUSES[type].map((s) => (
            <option key={s} value={s}>
              {STATUS_LABELS[s]}
            </option>
          ))}
        </select>
      </div>
      <DocumentsTable type={type} rows={rows} loading={loading} onOpen={(row) => setOpenId(row.id)} />
      {openId && (
        <DocumentViewer
          documentId={openId}
          onClose={() => setOpenId(null)}
          onShow={showDocument}
          onEdit={(doc) => {
            setOpenId(null);
            setEditing({ type: doc.type, documentId: doc.id });
          }}
        />
      )}
      {editing && <DocumentEditor target={editing} onClose={() => setEditing(null)} onSaved={showDocument} />}
    </div>
  );
}
