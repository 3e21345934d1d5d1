import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { SaleDetail, SaleOnlineInfo } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { printSaleReceipt } from '../../components/printSaleReceipt';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney, paymentMethodLabel } from '../../format';
import { actorCan } from '../../state/app';
import { makeFormalInvoice } from './formalInvoice';
import { ReturnDialog } from './ReturnDialog';
import { canOfferReturn } from './salesModel';

function Money({ value }: { value: number }) {
  return <span dir="ltr">{formatMoney(value)}</span>;
}

function collectionState(online: SaleOnlineInfo) {
  if (online.payment === 'paid') return 'مدفوع بالبطاقة';
  if (online.status === 'reversed') return 'مرجع';
  if (online.balance > 0)
    return (
      <>
        عند شركة التوصيل: <Money value={online.balance} />
      </>
    );
  if (online.balance < 0)
    return (
      <>
        للإرجاع: <Money value={Math.abs(online.balance)} />
      </>
    );
  return 'محصل ✓';
}

function OnlineBox({ online }: { online: SaleOnlineInfo }) {
  return (
    <div class="note online-box">
      <strong>طلب موقع #{online.remote_order_id}</strong>
      <span>
        سُلِّم: <span dir="ltr">{formatDateTime(online.delivered_at)}</span>
      </span>
      {online.city && <span>المدينة: {online.city}</span>}
      {online.delivery_fee !== 0 && (
        <span>
          التوصيل: <Money value={online.delivery_fee} />
        </span>
      )}
      <span>{collectionState(online)}</span>
      <span class="muted">الإرجاع يُسجَّل في المنصة ويصل تلقائياً.</span>
    </div>
  );
}

function DetailBody({ detail }: { detail: SaleDetail }) {
  const { sale, lines, payments, returns, online } = detail;
  return (
    <>
      <p class="sale-meta">
        <span dir="ltr">{formatDateTime(sale.created_at)}</span>
        <span>
          البائع: <bdi>{sale.user_name || '—'}</bdi>
        </span>
        {sale.customer_name && (
          <span>
            الزبون: <bdi>{sale.customer_name}</bdi>
          </span>
        )}
      </p>
      {online && <OnlineBox online={online} />}
      <div class="table-wrap sale-lines">
        <table class="data-table compact">
          <thead>
            <tr>
              <th>المنتج</th>
              <th>الكمية</th>
              <th>الثمن</th>
              <th>الخصم</th>
              <th>المجموع</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => (
              <tr key={line.id}>
                <td>
                  <bdi class="name">{line.name}</bdi>
                  {line.returned_qty > 0 && <span class="sub-note tone-red">مرجع: {line.returned_qty}</span>}
                </td>
                <td class="num">{line.qty}</td>
                <td class="num">
                  <Money value={line.unit_price} />
                </td>
                <td class="num">{line.line_discount + line.cart_discount > 0 ? <Money value={line.line_discount + line.cart_discount} /> : '—'}</td>
                <td class="num">
                  <Money value={line.total} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div class="sale-figures">
        <section>
          <h3 class="section-title">الأداء</h3>
          <dl class="figure-list">
            {payments.map((p, i) => (
              <div key={i}>
                <dt>{paymentMethodLabel(p.method)}</dt>
                <dd>
                  <Money value={p.amount} />
                </dd>
              </div>
            ))}
            {sale.change_due > 0 && (
              <div>
                <dt>الباقي المسلّم</dt>
                <dd>
                  <Money value={sale.change_due} />
                </dd>
              </div>
            )}
          </dl>
        </section>
        <section>
          <dl class="figure-list sale-totals">
            <div class="is-total">
              <dt>الإجمالي</dt>
              <dd>
                <Money value={sale.total} />
              </dd>
            </div>
            {actorCan('view_costs') && (
              <div>
                <dt>الربح الإجمالي</dt>
                <dd>
                  <Money value={sale.total - sale.cost_total} />
                </dd>
              </div>
            )}
            {returns.map((r) => (
              <div key={r.id} class="tone-red">
                <dt>
                  إرجاع #{r.number} ({paymentMethodLabel(r.refund_method)})
                </dt>
                <dd>
                  <Money value={-r.total} />
                </dd>
              </div>
            ))}
          </dl>
        </section>
      </div>
    </>
  );
}

export function SaleDialog({ saleId, onClose }: { saleId: string; onClose: () => void }) {
  const [detail] = useLoad(() => call('saleDetail', { saleId }), [saleId], null as SaleDetail | null);
  const [returning, setReturning] = useState(false);
  const sale = detail?.sale;
  const direct = detail ? !detail.returnNeedsApproval : false;

  return (
    <>
      <Modal
        wide
        title={sale ? `فاتورة #${sale.number}` : 'فاتورة'}
        onClose={onClose}
        footer={
          sale && (
            <>
              <button type="button" class="btn btn-secondary" onClick={() => void printSaleReceipt(sale.id)}>
                <Icon name="printer" />
                إعادة الطباعة
              </button>
              {sale.status !== 'refunded' && (
                <button type="button" class="btn btn-ghost" onClick={() => void makeFormalInvoice(sale).then((made) => made && onClose())}>
                  <Icon name="doc" />
                  فاتورة رسمية
                </button>
              )}
              {canOfferReturn(sale) && (
                <button type="button" class="btn btn-danger push" onClick={() => setReturning(true)}>
                  <Icon name="undo" />
                  {direct ? 'إرجاع' : 'إرجاع 🔒'}
                </button>
              )}
            </>
          )
        }
      >
        {detail ? <DetailBody detail={detail} /> : <p class="muted">…</p>}
      </Modal>
      {returning && detail && (
        <ReturnDialog detail={detail} direct={direct} onClose={() => setReturning(false)} />
      )}
    </>
  );
}
