import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { call, type WaOverview } from '../../bridge';
import { Icon } from '../../components/Icon';
import { ConnectionCard } from './ConnectionCard';
import { ContactsCard } from './ContactsCard';
import { Presentation } from './Presentation';
import { RecentTable } from './RecentTable';
import { LOAD_FAILED } from './whatsappModel';
import '../../components/lists.css';
import './whatsapp.css';

/** The messaging accountant: what it does, the shop's number and who may write to it. */
export function WhatsappScreen() {
  const [overview, setOverview] = useState<WaOverview | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const latest = useRef(0);

  const reload = useCallback(() => {
    const request = ++latest.current;
    setLoading(true);
    setFailed(false);
    call('waOverview', {})
      .then((answer) => {
        if (request === latest.current) setOverview(answer);
      })
      .catch(() => {
        if (request === latest.current) setFailed(true);
      })
      .finally(() => {
        if (request === latest.current) setLoading(false);
      });
  }, []);

  useEffect(() => {
    reload();
    // A late answer after leaving the screen is dropped.
    return () => {
      latest.current += 1;
    };
  }, [reload]);

  const managed = overview?.paired === true ? overview : null;

  return (
    <div class="page page-wide wa-page">
      <header class="page-head">
        <h1 class="page-title">المحاسب عبر واتساب</h1>
        <button type="button" class="btn btn-ghost" onClick={reload} disabled={loading}>
          <Icon name="refresh" /> تحديث
        </button>
      </header>

      {loading && <p class="muted wa-loading">جاري التحميل…</p>}
      {failed && (
        <div class="warn-bar" role="alert">
          <Icon name="alert" />
          <span>{LOAD_FAILED}</span>
        </div>
      )}

      <Presentation marketing={overview?.marketing} />

      {managed && (
        <div class="wa-manage">
          <ConnectionCard overview={managed} onChanged={reload} />
          <ContactsCard contacts={managed.contacts ?? []} onChanged={reload} />
        </div>
      )}
      {managed && (managed.recent?.length ?? 0) > 0 && <RecentTable rows={managed.recent ?? []} />}
    </div>
  );
}
