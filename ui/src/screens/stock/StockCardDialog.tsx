import { call } from '../../bridge';
import type { StockCard } from '../../bridge/commands';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { actorCan } from '../../state/app';
import { movementKindLabel, qtyToneClass, signedQty } from './stockLabels';

const PLATFORM_NOTE = 'منتج مرتبط بالمنصة: طلبات الموقع تغيّر الكمية أيضاً، لذا الرصيد الحالي هو الدقيق.';

function Figure({ label, value, extra }: { label: string; value: string | number; extra?: string }) {
  return (
    <div class="stat">
      <span class="stat-label">{label}</span>
      <span class="stat-value" dir="ltr">
        {value}
      </span>
      {extra && <span class="stat-extra">{extra}</span>}
    </div>
  );
}

function Movements({ card }: { card: StockCard }) {
  const local = card.product.origin !== 'platform';
  if (card.movements.length === 0) return <p class="muted empty-line">لا توجد حركات</p>;
  return (
    <div class="table-wrap">
      <table class="data-table compact">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>النوع</th>
            <th>الكمية</th>
            {local && <th>الرصيد بعدها</th>}
          </tr>
        </thead>
        <tbody>
          {card.movements.map((m) => (
            <tr key={m.id}>
              <td class="num muted">
                <span dir="ltr">{formatDateTime(m.created_at)}</span>
              </td>
              <td>{movementKindLabel(m.kind)}</td>
              <td class={`num ${qtyToneClass(m.delta)}`}>
                <span dir="ltr">{signedQty(m.delta)}</span>
              </td>
              {local && (
                <td class="num">
                  <span dir="ltr">{m.balance_after ?? '—'}</span>
                </td>
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function Purchases({ card }: { card: StockCard }) {
  if (card.purchases.length === 0) return <p class="muted empty-line">لا توجد مشتريات</p>;
  return (
    <div class="table-wrap">
      <table class="data-table compact">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>المورد</th>
            <th>الكمية</th>
            <th>ثمن الوحدة</th>
          </tr>
        </thead>
        <tbody>
          {card.purchases.map((p, i) => (
            <tr key={`${p.purchase_id}-${i}`}>
              <td class="num muted">
                <span dir="ltr">{formatDateTime(p.created_at)}</span>
              </td>
              <td>
                <bdi>{p.supplier_name || '—'}</bdi>
                {p.variant_name && (
                  <>
                    {' · '}
                    <bdi>{p.variant_name}</bdi>
                  </>
                )}
              </td>
              <td class="num">{p.qty}</td>
              <td class="num">
                <span dir="ltr">{formatMoney(p.unit_cost)}</span>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function StockCardDialog({ productId, productName, onClose }: { productId: string; productName: string; onClose: () => void }) {
  const withCosts = actorCan('view_costs');
  const [card] = useLoad(() => call('stockCard', { productId }), [productId], null as StockCard | null);
  const productQty = card?.items.find((i) => i.variant_id === null)?.qty ?? 0;
  const name = card?.product.name ?? productName;

  return (
    <Modal
      title={
        <>
          بطاقة المخزون: <bdi>{name}</bdi>
        </>
      }
      label={`بطاقة المخزون: ${name}`}
      onClose={onClose}
      wide
    >
      {card && (
        <>
          <div class="stat-grid">
            {card.items.map((item) => (
              <Figure
                key={item.item_key}
                label={item.label}
                value={item.qty}
                extra={item.remote_reserved > 0 ? `محجوز أونلاين: ${item.remote_reserved}` : undefined}
              />
            ))}
          </div>
          <div class="stat-grid">
            <Figure label="مشتريات" value={signedQty(card.totals.purchasedQty)} />
            <Figure label="مبيعات" value={signedQty(-card.totals.soldQty)} />
            <Figure label="مرتجعات للمخزون" value={signedQty(card.totals.returnedQty)} />
            <Figure label="تعديلات وجرد" value={signedQty(card.totals.adjustedQty)} />
          </div>
          {withCosts && (
            <div class="stat-grid">
              <Figure label="التكلفة المتوسطة" value={formatMoney(card.product.cost)} />
              <Figure
                label="آخر ثمن شراء"
                value={card.lastPurchaseCost === null ? '—' : formatMoney(card.lastPurchaseCost)}
              />
              <Figure label="ثمن البيع" value={formatMoney(card.product.price)} />
              <Figure label="قيمة المخزون" value={formatMoney(Math.max(0, productQty) * card.product.cost)} />
            </div>
          )}
          <h3 class="section-title">الحركات</h3>
          {card.product.origin === 'platform' && <p class="note dialog-note">{PLATFORM_NOTE}</p>}
          <Movements card={card} />
          {withCosts && (
            <>
              <h3 class="section-title">سجل الشراء</h3>
              <Purchases card={card} />
            </>
          )}
        </>
      )}
    </Modal>
  );
}
