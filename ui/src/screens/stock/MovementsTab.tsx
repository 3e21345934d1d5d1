import { call } from '../../bridge';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { actorCan } from '../../state/app';
import { movementKindLabel, qtyToneClass, signedQty, syncStateLabel } from './stockLabels';

export const MOVEMENTS_SHOWN = 500;

export function MovementsTab() {
  const withCosts = actorCan('view_costs');
  const [movements, loading] = useLoad(() => call('listMovements', { limit: MOVEMENTS_SHOWN }), [], []);
  const columns = withCosts ? 7 : 6;

  return (
    <div class="table-wrap">
      <table class="data-table">
        <thead>
          <tr>
            <th>التاريخ</th>
            <th>المنتج</th>
            <th>النوع</th>
            <th>الكمية</th>
            {withCosts && <th>تكلفة الوحدة</th>}
            <th>المستخدم</th>
            <th>المزامنة</th>
          </tr>
        </thead>
        <tbody>
          {movements.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={columns}>
                لا توجد حركات
              </td>
            </tr>
          )}
          {movements.map((m) => (
            <tr key={m.id}>
              <td class="num muted">
                <span dir="ltr">{formatDateTime(m.created_at)}</span>
              </td>
              <td>
                <span class="name">
                  <bdi>{m.product_name ?? '—'}</bdi>
                  {m.variant_name && (
                    <>
                      {' · '}
                      <bdi>{m.variant_name}</bdi>
                    </>
                  )}
                </span>
                {m.note && (
                  <span class="sub-note" dir="auto">
                    {m.note}
                  </span>
                )}
              </td>
              <td>{movementKindLabel(m.kind)}</td>
              <td class={`num ${qtyToneClass(m.delta)}`}>
                <span dir="ltr">{signedQty(m.delta)}</span>
              </td>
              {withCosts && (
                <td class="num">
                  <span dir="ltr">{m.unit_cost ? formatMoney(m.unit_cost) : '—'}</span>
                </td>
              )}
              <td>{m.user_name || '—'}</td>
              <td>
                <span class={`badge badge-sm ${m.sync_state === 'pending' ? 'badge-amber' : m.sync_state === 'synced' ? 'badge-green' : 'badge-grey'}`}>
                  {syncStateLabel(m.sync_state)}
                </span>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
