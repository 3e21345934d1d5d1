import type { ComponentChildren } from 'preact';
import { call } from '../../bridge';
import type { SupplierPurchaseRow, SupplierRow } from '../../bridge/commands';
import { AccountDebt } from '../../components/AccountDebt';
import { AccountLedger } from '../../components/AccountLedger';
import { Modal } from '../../components/Modal';
import { useLoad } from '../../components/useLoad';
import { formatDateTime, formatMoney } from '../../format';
import { supplierOperation } from './supplierForm';

function TableSection({ title, children }: { title: string; children: ComponentChildren }) {
  return (
    <section class="supplier-table">
      <h3 class="section-title">{title}</h3>
      {children}
    </section>
  );
}

function Purchases({ rows }: { rows: SupplierPurchaseRow[] }) {
  return (
    <TableSection title="المشتريات">
      <div class="table-wrap">
        <table class="data-table compact">
          <thead>
            <tr>
              <th>#</th>
              <th>التاريخ</th>
              <th>المبلغ</th>
              <th>المدفوع</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((p) => (
              <tr key={p.id}>
                <td class="num">{p.number}</td>
                <td class="num muted">
                  <span dir="ltr">{formatDateTime(p.created_at)}</span>
                </td>
                <td class="num">
                  <span dir="ltr">{formatMoney(p.total)}</span>
                </td>
                <td class="num">
                  <span dir="ltr">{formatMoney(p.paid)}</span>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </TableSection>
  );
}

/** What the shop owes a supplier, a payment towards it, the purchases and the ledger. */
export function SupplierDialog({ supplier, onClose }: { supplier: SupplierRow; onClose: () => void }) {
  const [purchases] = useLoad(() => call('supplierPurchases', { supplierId: supplier.id }), [supplier.id], []);
  const [ledger] = useLoad(() => call('supplierLedger', { supplierId: supplier.id }), [supplier.id], []);

  return (
    <Modal title={<bdi>{supplier.name}</bdi>} label={supplier.name} onClose={onClose} wide>
      <AccountDebt
        label="المستحق للمورد"
        balance={supplier.balance}
        amountLabel="مبلغ الدفعة"
        button="دفع"
        doneMessage="تم تسجيل الدفعة"
        pay={(amount, method) => call('recordSupplierPayment', { supplierId: supplier.id, amount, method })}
      />
      <div class="supplier-tables">
        <Purchases rows={purchases} />
        <TableSection title="كشف الحساب">
          <AccountLedger rows={ledger} operation={supplierOperation} />
        </TableSection>
      </div>
    </Modal>
  );
}
