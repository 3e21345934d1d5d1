import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { UserRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { roleLabel } from '../../format/labels';
import { runActionAsync } from '../../state/actions';
import { appState } from '../../state/app';
import { NewPinDialog } from './NewPinDialog';
import { NewUserDialog } from './NewUserDialog';

/** The people who work the till: add, suspend or reactivate, give a new PIN. */
export function UsersTab() {
  const [users, loading] = useLoad(() => call('listUsers', {}), [], [] as UserRow[]);
  const [adding, setAdding] = useState(false);
  const [pinFor, setPinFor] = useState<UserRow | null>(null);
  const me = appState.actor.value?.id;

  const toggle = (user: UserRow) =>
    runActionAsync(() => call('setUserActive', { userId: user.id, active: user.active === 0 }));

  return (
    <section class="card" aria-label="المستخدمون">
      <div class="card-head">
        <h2 class="card-title">
          <Icon name="user" />
          المستخدمون
        </h2>
        <button type="button" class="btn btn-primary" onClick={() => setAdding(true)}>
          <Icon name="plus" />
          مستخدم
        </button>
      </div>
      <div class="table-wrap">
        <table class="data-table users-table">
          <thead>
            <tr>
              <th>الاسم</th>
              <th>الدور</th>
              <th>الحالة</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {users.length === 0 && !loading && (
              <tr>
                <td class="empty" colSpan={4}>
                  —
                </td>
              </tr>
            )}
            {users.map((u) => (
              <tr key={u.id} data-user={u.name}>
                <td>
                  <bdi>{u.name}</bdi>
                </td>
                <td>{roleLabel(u.role)}</td>
                <td>
                  {u.active ? <span class="badge badge-green">نشط</span> : <span class="badge badge-red">موقوف</span>}
                </td>
                <td class="cell-actions">
                  <button type="button" class="btn btn-secondary btn-sm" onClick={() => setPinFor(u)}>
                    تغيير الرقم السري
                  </button>
                  {u.id !== me && (
                    <button
                      type="button"
                      class={u.active ? 'btn btn-ghost btn-sm' : 'btn btn-secondary btn-sm'}
                      onClick={() => void toggle(u)}
                    >
                      {u.active ? 'إيقاف' : 'تفعيل'}
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p class="muted small roles-legend">
        الكاشير: بيع، خصم محدود، زبناء. المسير: كل شيء ما عدا المستخدمين والإعدادات. المالك: كل الصلاحيات.
      </p>
      {adding && <NewUserDialog onClose={() => setAdding(false)} />}
      {pinFor && <NewPinDialog user={pinFor} onClose={() => setPinFor(null)} />}
    </section>
  );
}
