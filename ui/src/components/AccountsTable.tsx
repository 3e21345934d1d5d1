import { Fragment, type ComponentChildren } from 'preact';
import { formatMoney } from '../format';
import { Icon } from './Icon';

/** What every account list shows: a name, a phone and an open balance. */
export interface AccountListRow {
  id: string;
  name: string;
  phone?: string | null;
  balance: number;
}

/** A column a kind of account adds after the balance. */
export interface AccountColumn<Row> {
  title: string;
  cell: (row: Row) => ComponentChildren;
}

interface AccountsTableProps<Row extends AccountListRow> {
  rows: Row[];
  loading: boolean;
  /** Class of the table, for the screen's own widths. */
  className: string;
  balanceTitle: string;
  balanceTone: 'amber' | 'red';
  emptyText: string;
  extraColumns?: readonly AccountColumn<Row>[];
  onOpen: (row: Row) => void;
  onEdit: (row: Row) => void;
}

export function AccountsTable<Row extends AccountListRow>({
  rows,
  loading,
  className,
  balanceTitle,
  balanceTone,
  emptyText,
  extraColumns = [],
  onOpen,
  onEdit,
}: AccountsTableProps<Row>) {
  return (
    <div class="table-wrap">
      <table class={`data-table ${className}`}>
        <thead>
          <tr>
            <th>الاسم</th>
            <th>الهاتف</th>
            <th>{balanceTitle}</th>
            {extraColumns.map((c) => (
              <th key={c.title}>{c.title}</th>
            ))}
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && !loading && (
            <tr>
              <td class="empty" colSpan={4 + extraColumns.length}>
                {emptyText}
              </td>
            </tr>
          )}
          {rows.map((r) => (
            <tr key={r.id} class="is-clickable" onClick={() => onOpen(r)}>
              <td>
                <span class="name-cell">
                  <span class="name" dir="auto">
                    {r.name}
                  </span>
                </span>
              </td>
              <td>{r.phone ? <span class="code">{r.phone}</span> : '—'}</td>
              <td>
                {r.balance > 0 ? (
                  <span class={`badge badge-${balanceTone} num`} dir="ltr">
                    {formatMoney(r.balance)}
                  </span>
                ) : (
                  '—'
                )}
              </td>
              {extraColumns.map((c) => (
                <Fragment key={c.title}>{c.cell(r)}</Fragment>
              ))}
              <td class="cell-actions">
                <button
                  type="button"
                  class="icon-btn icon-btn-sm"
                  title="تعديل"
                  aria-label={`تعديل ${r.name}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    onEdit(r);
                  }}
                >
                  <Icon name="edit" size={16} />
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
