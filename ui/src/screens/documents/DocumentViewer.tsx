import { useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { DocumentDetail, DocumentLang, DocumentRow, DocumentTemplate, DocumentType } from '../../bridge/documentTypes';
import { confirmAction } from '../../components/ConfirmDialog';
import { HtmlPreview } from '../../components/HtmlPreview';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { useDrawnPage } from '../../components/useDrawnPage';
import { useLoad } from '../../components/useLoad';
import { printHtml } from '../../output/printHtml';
import { runActionAsync } from '../../state/actions';
import { appState } from '../../state/app';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import { DOC_TEMPLATES } from '../settings/workingCopy';
import { ACTION_LABELS, CANCEL_QUESTION, documentActions, type DocumentAction } from './documentsModel';
import { PaymentDialog } from './PaymentDialog';
import { StatusBadge } from './StatusBadge';

interface DocumentViewerProps {
  documentId: string;
  onClose: () => void;
  /** Shows another document (a conversion, a copy) on its type's tab. */
  onShow: (type: DocumentType, id: string) => void;
  onEdit: (doc: DocumentRow) => void;
}

const LANGUAGES: readonly { id: DocumentLang | ''; label: string }[] = [
  { id: '', label: 'اللغة الافتراضية' },
  { id: 'fr', label: 'Français' },
  { id: 'ar', label: 'العربية' },
];

type RenderChoice = { template?: DocumentTemplate; lang?: DocumentLang };

function renderArgs(documentId: string, template: DocumentTemplate | '', lang: DocumentLang | ''): { documentId: string } & RenderChoice {
  return { documentId, ...(template ? { template } : {}), ...(lang ? { lang } : {}) };
}

/** The live page of the document with the chosen template and language (they are not stored). */
function usePreview(documentId: string, template: DocumentTemplate | '', lang: DocumentLang | ''): string {
  const tick = appState.tick.value;
  return useDrawnPage(
    () => call('renderDocumentHtml', renderArgs(documentId, template, lang)),
    JSON.stringify([documentId, template, lang, tick]),
  );
}

export function DocumentViewer({ documentId, onClose, onShow, onEdit }: DocumentViewerProps) {
  const [detail] = useLoad(() => call('getDocument', { documentId }), [documentId], null as DocumentDetail | null);
  const [template, setTemplate] = useState<DocumentTemplate | ''>('');
  const [lang, setLang] = useState<DocumentLang | ''>('');
  const [paying, setPaying] = useState(false);
  const html = usePreview(documentId, template, lang);
  const doc = detail?.document.id === documentId ? detail.document : null;

  async function print() {
    try {
      printHtml(await call('renderDocumentHtml', renderArgs(documentId, template, lang)));
    } catch (e) {
      toast(errorMessage(e), 'error', ERROR_TOAST_MS);
    }
  }

  async function act(action: DocumentAction, doc: DocumentRow) {
    const status = (next: 'sent' | 'accepted' | 'rejected' | 'issued' | 'cancelled', ok: string) =>
      runActionAsync(() => call('setDocumentStatus', { documentId: doc.id, status: next }), ok);
    switch (action) {
      case 'edit':
        onEdit(doc);
        return;
      case 'pay':
        setPaying(true);
        return;
      case 'markSent':
        await status('sent', 'تم');
        return;
      case 'accept':
        await status('accepted', 'تم');
        return;
      case 'reject':
        await status('rejected', 'تم');
        return;
      case 'issue':
        await status('issued', 'تم إصدار الفاتورة');
        return;
      case 'cancel':
        if (await confirmAction(CANCEL_QUESTION)) await status('cancelled', 'تم الإلغاء');
        return;
      case 'convert': {
        const made = await runActionAsync(() => call('convertQuoteToInvoice', { documentId: doc.id }), 'تم التحويل إلى فاتورة');
        if (made) onShow('invoice', made.id);
        return;
      }
      case 'duplicate':
      case 'duplicateAsQuote': {
        const type = action === 'duplicate' ? doc.type : 'quote';
        const made = await runActionAsync(() => call('duplicateDocument', { documentId: doc.id, type }), 'تم النسخ');
        if (made) onShow(type, made.id);
        return;
      }
    }
  }

  const title = doc ? `${doc.ref} — ${doc.customer_name}` : '…';
  return (
    <>
      <Modal
        wide
        title={title}
        onClose={onClose}
        footer={
          doc && (
            <div class="document-actions">
              {documentActions(doc.type, doc.status).map((action) => (
                <button
                  key={action}
                  type="button"
                  class={action === 'cancel' ? 'btn btn-danger push' : action === 'issue' || action === 'pay' || action === 'convert' ? 'btn btn-primary' : 'btn btn-secondary'}
                  onClick={() => void act(action, doc)}
                >
                  {ACTION_LABELS[action]}
                </button>
              ))}
            </div>
          )
        }
      >
        {doc && (
          <div class="document-viewer-bar">
            <StatusBadge status={doc.status} />
            <label class="inline-field">
              <span>القالب</span>
              <select value={template} onChange={(e) => setTemplate((e.currentTarget as HTMLSelectElement).value as DocumentTemplate | '')}>
                <option value="">القالب الافتراضي</option>
                {DOC_TEMPLATES.map((t) => (
                  <option key={t.id} value={t.id}>
                    {t.label}
                  </option>
                ))}
              </select>
            </label>
            <label class="inline-field">
              <span>اللغة</span>
              <select value={lang} onChange={(e) => setLang((e.currentTarget as HTMLSelectElement).value as DocumentLang | '')}>
                {LANGUAGES.map((l) => (
                  <option key={l.id} value={l.id}>
                    {l.label}
                  </option>
                ))}
              </select>
            </label>
            <button type="button" class="btn btn-secondary push" onClick={() => void print()}>
              <Icon name="printer" />
              طباعة / PDF
            </button>
          </div>
        )}
        <HtmlPreview html={html} title="معاينة الوثيقة" class="document-preview" />
      </Modal>
      {paying && doc && <PaymentDialog doc={doc} onClose={() => setPaying(false)} />}
    </>
  );
}
