import { call } from '../../bridge';
import type { DeliveryOrderRow } from '../../bridge/commands';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';

function OrderState({ order }: { order: DeliveryOrderRow }) {
  if (order.state === 'done') {
    return <span class="badge badge-sm badge-green">طلب المنصة #{order.remote_order_id ?? ''}</span>;
  }
  if (order.state === 'failed') {
    return (
      <span class="status-cell">
        <span class="badge badge-sm badge-red">مرفوض</span>
        {order.last_error && (
          <span class="sub-note tone-red" dir="auto">
            {order.last_error}
          </span>
        )}
      </span>
    );
  }
  return (
    <span class="status-cell">
      <span class="badge badge-sm badge-amber">في الانتظار</span>
      {order.last_error && (
        <span class="sub-note" dir="auto">
          {order.last_error}
        </span>
      )}
    </span>
  );
}

/** The carts the counter sent to the online store, with what the platform made of them. */
export function DeliveryOrdersTab() {
  const [rows, loading] = useLoad(() => call('listDeliveryOrders', {}), [], [] as DeliveryOrderRow[]);

  return (
    <div class="table-wrap">
      <table class="data-table delivery-orders-table">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>الزبون</th>
            <th>القطع</th>
            <th>المبلغ</th>
            <th>الحالة</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={6}>
                لا توجد طلبات توصيل مرسلة. استعمل «طلب توصيل عبر المنصة» من شاشة البيع.
              </td>
            </tr>
          )}
          {rows.map((order) => (
            <tr key={order.id}>
              <td class="num">
                <span dir="ltr">{formatDateTime(order.created_at)}</span>
              </td>
              <td>
                <bdi>{order.customer_name || '—'}</bdi>
                {order.customer_phone && (
                  <span class="sub-note" dir="ltr">
                    {order.customer_phone}
                  </span>
                )}
              </td>
              <td class="num">{order.items}</td>
              <td class="num">
                {order.remote_total !== null ? (
                  <strong dir="ltr">{formatMoney(order.remote_total)}</strong>
                ) : (
                  <>
                    <strong dir="ltr">{formatMoney(order.estimate)}</strong> <span class="muted">(تقديري)</span>
                  </>
                )}
              </td>
              <td>
                <OrderState order={order} />
              </td>
              <td>
                {order.state === 'failed' && (
                  <button
                    type="button"
                    class="btn btn-secondary"
                    onClick={() => void runActionAsync(() => call('retryDeliveryOrder', { id: order.id }))}
                  >
                    إعادة
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
