import { useEffect, useRef, useState } from 'preact/hooks';
import { call, errorMessage, type WaOverview } from '../../bridge';
import { confirmAction } from '../../components/ConfirmDialog';
import { POLL_AT_MOST, POLL_EVERY_MS } from './whatsappModel';

interface ConnectionCardProps {
  overview: WaOverview;
  onChanged: () => void;
}

/** The shop's own WhatsApp number: its state, and linking it by QR code. */
export function ConnectionCard({ overview, onChanged }: ConnectionCardProps) {
  const [qr, setQr] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [linked, setLinked] = useState(false);
  const [busy, setBusy] = useState(false);
  const poll = useRef<{ timer: ReturnType<typeof setTimeout> | null; stopped: boolean }>({ timer: null, stopped: false });

  const stopPolling = () => {
    poll.current.stopped = true;
    if (poll.current.timer !== null) clearTimeout(poll.current.timer);
    poll.current.timer = null;
  };
  // Leaving the screen stops the polling.
  useEffect(() => stopPolling, []);

  const startPolling = () => {
    stopPolling();
    const state = { timer: null as ReturnType<typeof setTimeout> | null, stopped: false };
    poll.current = state;
    let asked = 0;
    const next = () => {
      state.timer = setTimeout(async () => {
        asked += 1;
        let status = '';
        try {
          status = (await call('waState', {})).status;
        } catch {
          status = '';
        }
        if (state.stopped) return;
        if (status === 'connected') {
          stopPolling();
          setQr(null);
          setLinked(true);
          onChanged();
        } else if (asked < POLL_AT_MOST) {
          next();
        }
      }, POLL_EVERY_MS);
    };
    next();
  };

  const connect = async () => {
    setBusy(true);
    setError(null);
    setLinked(false);
    try {
      const answer = await call('waConnect', {});
      if (!answer.ok || !answer.qr) {
        setError(answer.message || 'تعذر جلب رمز QR');
        return;
      }
      setQr(answer.qr);
      startPolling();
    } catch (e) {
      setError(errorMessage(e) || 'تعذر الاتصال');
    } finally {
      setBusy(false);
    }
  };

  const disconnect = async () => {
    if (!(await confirmAction('فصل رقم واتساب البرنامج؟'))) return;
    try {
      await call('waDisconnect', {});
    } catch {
      // The reload shows where the link stands.
    }
    setLinked(false);
    onChanged();
  };

  const usage = overview.usage;
  const connected = overview.connection_status === 'connected';

  return (
    <section class="card wa-card">
      <h3 class="card-title">رقم البرنامج على واتساب</h3>
      {usage && (
        <div class="wa-usage">
          <span class="pill pill-grey">
            <span>
              نقاط <bdi>AI</bdi>: {usage.ai_left}
            </span>
          </span>
          <span class="pill pill-grey">{`رسائل اليوم: ${usage.day_messages}/${usage.msg_cap}`}</span>
        </div>
      )}
      {linked && <p class="wa-linked">✅ تم ربط واتساب</p>}
      {connected ? (
        <div class="wa-connected">
          <span class="badge badge-green">متصل</span>
          <strong dir="ltr">+{overview.connected_phone ?? ''}</strong>
          <button type="button" class="btn btn-ghost btn-sm" onClick={disconnect}>
            فصل
          </button>
        </div>
      ) : (
        <div class="wa-connect">
          <p class="muted">استعمل رقم خاص بالبرنامج (ماشي الرقم ديالك الشخصي).</p>
          <button type="button" class="btn btn-primary" onClick={connect} disabled={busy}>
            <span aria-hidden="true">📱</span> ربط رقم واتساب (QR)
          </button>
        </div>
      )}
      {error && (
        <p class="form-error" role="alert">
          {error}
        </p>
      )}
      {qr && (
        <div class="wa-qr">
          <img src={`data:image/png;base64,${qr}`} alt="QR" width={220} height={220} />
          <p>واتساب ← الأجهزة المرتبطة ← ربط جهاز، ثم امسح الرمز.</p>
        </div>
      )}
    </section>
  );
}
