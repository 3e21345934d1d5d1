import { call } from '../../bridge';
import type { DocumentPaymentMethod, DocumentRow } from '../../bridge/documentTypes';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { PAYMENT_CHOICES, paymentText, paymentToast } from './documentsModel';

/** Records the payment of an issued invoice by one of three methods. */
export function PaymentDialog({ doc, onClose }: { doc: DocumentRow; onClose: () => void }) {
  const [session, loading] = useLoad(() => call('currentSession', {}), [], null);

  async function pay(method: DocumentPaymentMethod) {
    const done = await runActionAsync(() => call('recordDocumentPayment', { documentId: doc.id, method }), paymentToast(method));
    if (done !== undefined) onClose();
  }

  return (
    <Modal title={`أداء ${doc.ref} — ${formatMoney(doc.total)}`} onClose={onClose}>
      <p class="payment-note">{loading ? '…' : paymentText(session !== null)}</p>
      <div class="payment-methods">
        {PAYMENT_CHOICES.map((choice) => (
          <button key={choice.method} type="button" class="btn btn-primary" onClick={() => void pay(choice.method)}>
            {choice.label}
          </button>
        ))}
      </div>
    </Modal>
  );
}
