// Products in and out of files, and the customer and supplier lists out. The screens read and
// write the files; the core judges every line and writes the import in one transaction.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "access/permissions.h"
#include "accounts/account_exports.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/product_export.h"
#include "catalog/product_import.h"

namespace qasirola::app {
namespace {

struct Cell {
  const char* key;
  std::string catalog::ImportRow::* field;
};

constexpr Cell CELLS[] = {
    {"name", &catalog::ImportRow::name},           {"category", &catalog::ImportRow::category},
    {"barcode", &catalog::ImportRow::barcode},     {"sku", &catalog::ImportRow::sku},
    {"price", &catalog::ImportRow::price},         {"cost", &catalog::ImportRow::cost},
    {"taxRate", &catalog::ImportRow::taxRate},     {"quantity", &catalog::ImportRow::quantity},
    {"lowStock", &catalog::ImportRow::lowStock},   {"unit", &catalog::ImportRow::unit},
    {"variantKind", &catalog::ImportRow::variantKind}, {"variantName", &catalog::ImportRow::variantName},
    {"priceDelta", &catalog::ImportRow::priceDelta},
};

// Cells travel as texts, exactly as the file held them, so amounts are read once, by the core.
std::vector<catalog::ImportRow> importRows(const Json& args) {
  const Json& list = recordList(args, "rows");
  // More lines than an import takes is refused by the operation, with its own message, before
  // anything else is read.
  std::vector<catalog::ImportRow> rows(std::min(list.size(), catalog::IMPORT_ROWS_MAX + 1));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const auto& cell : CELLS) {
      if (const auto text = optionalText(list[i], cell.key)) rows[i].*cell.field = *text;
    }
  }
  return rows;
}

Json reportJson(const catalog::ImportReport& report) {
  Json errors = Json::array();
  for (const auto& e : report.errors) errors.push_back({{"row", e.row}, {"message", e.message}});
  return {{"written", report.written},       {"products", report.products},   {"variants", report.variants},
          {"categories", report.categories}, {"movements", report.movements}, {"errors", std::move(errors)},
          {"errorCount", report.errorCount}};
}

}  // namespace

void addImportExportCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("importProducts", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "products");
    const bool dryRun = optionalFlag(args, "dryRun").value_or(false);
    return reportJson(catalog::importProducts(ctx, importRows(args), dryRun));
  });
  registry.addSync("exportProducts", [&session](const Json&) {
    const auto ctx = session.requireContext();
    return costsFor(ctx, rowList(catalog::exportProducts(ctx)));
  });
  registry.addSync("exportCustomers", [&session](const Json&) {
    return rowList(accounts::exportCustomers(session.requireContext()));
  });
  registry.addSync("exportSuppliers", [&session](const Json&) {
    return rowList(accounts::exportSuppliers(session.requireContext()));
  });
}

}  // namespace qasirola::app
