/*
 * Makes a paid invoice out of a counter sale, and returns the existing one while it is not
 * cancelled. Within one transaction it looks for that invoice, reads the sale and its lines,
 * rebuilds them as a DocumentInput and passes it to createDocument. The tax mode comes from the
 * sale's own lines rather than the shop's setting, unless no line carries tax. A last UPDATE links
 * the invoice to the sale, which is how a later call finds it.
 */
#include "documents/invoice_from_sale.h"

#include <optional>

#include "access/permissions.h"
#include "documents/document_create.h"
#include "documents/document_input.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::documents {
namespace {

std::optional<std::string> invoiceOfSale(store::Database& db, std::string_view saleId) {
  const auto id = db.value(
      "SELECT id FROM documents WHERE sale_id = ? AND type = 'invoice' AND status <> 'cancelled' "
      "ORDER BY created_at LIMIT 1",
      store::Params::array({saleId}));
  if (id.is_null()) return std::nullopt;
  return id.get<std::string>();
}

// The tax mode the sale was priced in, read from its lines (a line whose total is above its net
// had the tax added on top); the shop's setting when no line carries tax, where both modes agree.
bool salePricesIncludeTax(store::Database& db, const std::vector<store::Row>& lines) {
  // Net 1000, tax 200, total 1200 means tax added on top; net 1200, tax 200, total 1200 means tax
  // included. An untaxed line settles nothing, so the search goes on.
  for (const auto& line : lines) {
    const auto net = line["net"].get<std::int64_t>();
    const auto total = line["total"].get<std::int64_t>();
    if (total != net) return false;
    if (line["tax"].get<std::int64_t>() != 0) return true;
  }
  return shopPricesIncludeTax(db);
}

}  // namespace

std::string invoiceFromSale(const store::DomainContext& ctx, std::string_view saleId, const InvoiceCustomer& customer) {
  access::requirePermission(ctx, "documents");
  return ctx.db.tx([&] {
    // Asked before the sale is read, so a repeated call returns the same id and ignores the
    // customer it was given.
    if (auto existing = invoiceOfSale(ctx.db, saleId)) return std::move(*existing);
    const auto sale =
        ctx.db.get("SELECT number, created_at, customer_id FROM sales WHERE id = ?", store::Params::array({saleId}));
    if (!sale) throw store::PosError("الفاتورة غير موجودة.");
    // Both discounts are already taken off in net, so the invoice lines carry none of their own;
    // one would count twice.
    const auto lines = ctx.db.all(R"(
SELECT product_id, name, qty, unit_price, tax_rate, tax, total,
       unit_price * qty - line_discount - cart_discount AS net
FROM sale_lines WHERE sale_id = ? ORDER BY rowid)",
                                  store::Params::array({saleId}));

    const auto number = (*sale)["number"].get<std::int64_t>();
    DocumentInput input{.type = "invoice",
                        .customerId = (*sale)["customer_id"].is_string() ? (*sale)["customer_id"].get<std::string>() : "",
                        .customerName = customer.name,
                        .customerPhone = customer.phone,
                        .customerAddress = customer.address,
                        .customerIce = customer.ice,
                        .issueDate = (*sale)["created_at"].get<std::string>().substr(0, 10),
                        .notes = "Ticket de caisse n° " + std::to_string(number)};
    input.dueDate = input.issueDate;
    for (const auto& line : lines) {
      const auto qty = line["qty"].get<std::int64_t>();
      const auto net = line["net"].get<std::int64_t>();
      const auto name = line["name"].get<std::string>();
      // A unit price must be whole centimes. Quantity 3 with net 900 becomes 3 at 300; with net
      // 1000 it becomes one line "name × 3" at 1000. The qty > 0 test also keeps the remainder
      // from dividing by zero.
      const bool divides = qty > 0 && net % qty == 0;
      input.lines.push_back({.productId = line["product_id"].get<std::string>(),
                             .name = divides ? name : name + " × " + std::to_string(qty),
                             .qty = divides ? qty : 1,
                             .unitPrice = divides ? net / qty : net,
                             .taxRate = line["tax_rate"]});
    }

    const auto id = createDocument(ctx, input, salePricesIncludeTax(ctx.db, lines));
    // paid takes the total that createDocument stored. Without sale_id, invoiceOfSale would miss
    // this invoice and the next call would make a second one.
    ctx.db.run("UPDATE documents SET sale_id = ?, status = 'paid', paid = total WHERE id = ?",
               store::Params::array({saleId, id}));
    return id;
  });
}

}  // namespace qasirola::documents
