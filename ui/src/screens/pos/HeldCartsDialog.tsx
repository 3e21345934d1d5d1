import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { formatClock } from '../../format';
import { pieceCount } from './cartModel';
import { deleteHeldCart, heldCarts, restoreHeldCart } from './heldCarts';
import { dialogs } from './posDialogs';

function heldTime(at: string): string {
  const d = new Date(at);
  return Number.isNaN(d.getTime()) ? '—' : formatClock(d);
}

export function HeldCartsDialog() {
  const list = heldCarts.value;
  const close = () => (dialogs.held.value = false);
  return (
    <Modal title="السلال المعلقة" onClose={close}>
      {list.length === 0 ? (
        <p class="ticket-empty">لا توجد سلال معلقة</p>
      ) : (
        <ul class="plain-list held-list">
          {list.map((h) => (
            <li key={h.id} class="plain-row">
              <span class="plain-row-main">
                <bdi>{h.label}</bdi>
                <span class="sub-note">
                  <span dir="ltr">{heldTime(h.at)}</span> · {pieceCount(h.cart)} قطعة
                </span>
              </span>
              <button
                type="button"
                class="btn btn-secondary"
                onClick={async () => {
                  if (await restoreHeldCart(h.id)) close();
                }}
              >
                استرجاع
              </button>
              <button type="button" class="icon-btn icon-btn-danger" aria-label="حذف" title="حذف" onClick={() => void deleteHeldCart(h.id)}>
                <Icon name="trash" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
