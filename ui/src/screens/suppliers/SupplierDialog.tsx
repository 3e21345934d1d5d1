import { call } from '../../bridge';
import type { SupplierLedgerRow, SupplierPurchaseRow, SupplierRow } from '../../bridge/commands';
import { ledgerAmount } from '../../components/accounts';
import { Modal } from '../../components/Modal';
import { PaymentRow } from '../../components/PaymentRow';
import { Stat } from '../../components/Stat';
import { useLoad } from '../../components/useLoad';
import { amountInputText, formatDateTime, formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { supplierOperation } from './supplierForm';

function Purchases({ rows }: { rows: SupplierPurchaseRow[] }) {
  return (
    <section class="supplier-table">
      <h3 class="section-title">المشتريات</h3>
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
    </section>
  );
}

function Ledger({ rows }: { rows: SupplierLedgerRow[] }) {
  return (
    <section class="supplier-table">
      <h3 class="section-title">كشف الحساب</h3>
      <div class="table-wrap">
        <table class="data-table compact">
          <thead>
            <tr>
              <th>التاريخ</th>
              <th>العملية</th>
              <th>المبلغ</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => {
              const amount = ledgerAmount(r);
              return (
                <tr key={r.id}>
                  <td class="num muted">
                    <span dir="ltr">{formatDateTime(r.created_at)}</span>
                  </td>
                  <td>{supplierOperation(r)}</td>
                  <td class={`num tone-${amount.tone}`}>
                    <span dir="ltr">{amount.text}</span>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}

/** What the shop owes a supplier, a payment towards it, the purchases and the ledger. */
export function SupplierDialog({ supplier, onClose }: { supplier: SupplierRow; onClose: () => void }) {
  const [purchases] = useLoad(() => call('supplierPurchases', { supplierId: supplier.id }), [supplier.id], []);
  const [ledger] = useLoad(() => call('supplierLedger', { supplierId: supplier.id }), [supplier.id], []);

  return (
    <Modal title={<bdi>{supplier.name}</bdi>} label={supplier.name} onClose={onClose} wide>
      <div class="account-debt">
        <Stat label="المستحق للمورد" value={formatMoney(supplier.balance)} tone={supplier.balance > 0 ? 'red' : undefined} />
        {supplier.balance > 0 && (
          <PaymentRow
            amountLabel="مبلغ الدفعة"
            placeholder={amountInputText(supplier.balance)}
            button="دفع"
            onPay={async (amount, method) =>
              (await runActionAsync(
                () => call('recordSupplierPayment', { supplierId: supplier.id, amount, method }),
                'تم تسجيل الدفعة',
              )) !== undefined
            }
          />
        )}
      </div>
      <div class="supplier-tables">
        <Purchases rows={purchases} />
        <Ledger rows={ledger} />
      </div>
    </Modal>
  );
}
