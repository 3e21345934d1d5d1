import { useEffect, useState } from 'preact/hooks';
import { call, errorMessage } from '../../bridge';
import type { DocumentLineTotals, DocumentTotals } from '../../bridge/documentTypes';
import { figuresByRow, isBlankRow, lineInputs, type EditorRow } from './documentsModel';

export const TOTALS_DELAY_MS = 250;

export interface LiveTotals {
  totals: DocumentTotals | null;
  /** Each row with a designation, by its key. */
  lines: Map<number, DocumentLineTotals>;
  /** Why there are no figures: the core's refusal of a line as typed. */
  error: string;
}

const NONE: LiveTotals = { totals: null, lines: new Map(), error: '' };

/**
 * The editor's figures as the core computes them, asked again a moment after the typing stops.
 * Only rows with a designation are sent, so the n-th line of the answer is the n-th such row.
 */
export function useDocumentTotals(rows: readonly EditorRow[], documentId?: string): LiveTotals {
  const [live, setLive] = useState<LiveTotals>(NONE);
  const signature = JSON.stringify(rows);

  useEffect(() => {
    let current = true;
    const named = rows.filter((row) => !isBlankRow(row));
    const timer = window.setTimeout(() => {
      if (named.length === 0) {
        setLive(NONE);
        return;
      }
      let lines;
      try {
        lines = lineInputs(named);
      } catch (e) {
        setLive({ ...NONE, error: errorMessage(e) });
        return;
      }
      call('computeDocumentTotals', { lines, ...(documentId ? { documentId } : {}) })
        .then((totals) => {
          if (!current) return;
          setLive({ totals, lines: figuresByRow(named, totals.lines), error: '' });
        })
        .catch((e) => {
          if (current) setLive({ ...NONE, error: errorMessage(e) });
        });
    }, TOTALS_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [signature, documentId]);

  return live;
}
