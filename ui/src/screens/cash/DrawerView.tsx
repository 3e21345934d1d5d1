import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CashCategories, CashMoveKind, SessionRow, SessionSummary, SessionSummaryView } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { useLoad } from '../../components/useLoad';
import { actorCan } from '../../state/app';
import { BlindCount } from './BlindCount';
import { CashMoveDialog } from './CashMoveDialog';
import { CloseSessionDialog } from './CloseSessionDialog';
import { ExpenseDialog } from './ExpenseDialog';
import { MonthExpenses } from './MonthExpenses';
import { OpenSessionCard } from './OpenSessionCard';
import { PastSessions } from './PastSessions';
import { SessionFigures } from './SessionFigures';
import { SessionHeader } from './SessionHeader';
import { printZReport } from './printZReport';
import { ZReportDialog } from './ZReportDialog';

type Dialog = { kind: 'move'; move: CashMoveKind } | { kind: 'expense' } | { kind: 'close' } | null;

interface Drawer {
  session: SessionRow | null;
  summary: SessionSummaryView | null;
}

const NO_CATEGORIES: CashCategories = { expense: [], in: [], out: [] };

async function loadDrawer(): Promise<Drawer> {
  const session = await call('currentSession', {});
  const summary = session ? await call('sessionSummary', { sessionId: session.id }) : null;
  return { session, summary };
}

/** Appended to an action the user may only do with a manager's PIN. */
const locked = (perm: 'cash_moves' | 'expenses') => (actorCan(perm) ? '' : ' 🔒');

export function DrawerView() {
  // Undefined until the first answer; later reloads keep the last one on screen meanwhile.
  const [drawer] = useLoad<Drawer | undefined>(loadDrawer, [], undefined);
  const [categories] = useLoad(() => call('cashCategories', {}), [], NO_CATEGORIES);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [report, setReport] = useState<SessionSummary | null>(null);
  const seesFigures = actorCan('reports');
  const session = drawer?.session ?? null;
  const summary = drawer?.summary ?? null;

  return (
    <>
      {drawer && !session && <OpenSessionCard />}
      {session && (
        <>
          <div class="cash-actions">
            <button type="button" class="btn btn-secondary" onClick={() => setDialog({ kind: 'move', move: 'in' })}>
              <Icon name="plus" />
              {'إدخال نقود' + locked('cash_moves')}
            </button>
            <button type="button" class="btn btn-secondary" onClick={() => setDialog({ kind: 'move', move: 'out' })}>
              <Icon name="minus" />
              {'إخراج نقود' + locked('cash_moves')}
            </button>
            <button type="button" class="btn btn-secondary" onClick={() => setDialog({ kind: 'expense' })}>
              <Icon name="wallet" />
              {'مصروف' + locked('expenses')}
            </button>
            <button type="button" class="btn btn-danger push" disabled={!summary} onClick={() => setDialog({ kind: 'close' })}>
              <Icon name="lock" />
              إغلاق الصندوق (Z)
            </button>
          </div>
          <SessionHeader session={session} />
          {summary && (summary.blind ? <BlindCount summary={summary} /> : <SessionFigures summary={summary} />)}
        </>
      )}
      {actorCan('expenses') && <MonthExpenses />}
      {seesFigures && (
        <PastSessions
          onShowReport={(stored) => {
            setReport(stored);
            void printZReport(stored.sessionId, false);
          }}
        />
      )}

      {dialog?.kind === 'move' && categories[dialog.move].length > 0 && (
        <CashMoveDialog kind={dialog.move} categories={categories[dialog.move]} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'expense' && categories.expense.length > 0 && <ExpenseDialog categories={categories.expense} onClose={() => setDialog(null)} />}
      {dialog?.kind === 'close' && summary && (
        <CloseSessionDialog
          summary={summary}
          onClose={() => setDialog(null)}
          onClosed={(closed) => {
            setDialog(null);
            setReport(closed);
            if (closed) void printZReport(closed.sessionId, true);
          }}
        />
      )}
      {report && <ZReportDialog report={report} onClose={() => setReport(null)} />}
    </>
  );
}
