/*
 * Creates products, variants and missing categories from the rows of a file, all or nothing.
 * importProducts opens one transaction and hands each row to an Importer, which sends it down the
 * product or the variant path, converts its cells and saves through the same functions as the
 * forms. The Importer's maps remember what earlier rows created, so row order matters. A refused
 * row is recorded and the loop goes on; a dry run does the same writes, and both end by throwing
 * UndoImport so that nothing stays.
 */
#include "catalog/product_import.h"

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/categories.h"
#include "catalog/decimal.h"
#include "catalog/money.h"
#include "catalog/products.h"
#include "catalog/variants.h"
#include "store/canonical_json.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::catalog {
namespace {

using store::PosError;

// Thrown inside the import's transaction to undo it: a dry run, or a file with refused lines.
struct UndoImport {};

// Names compare without the case of Latin letters, as the product search does.
std::string nameKey(std::string_view text) {
  std::string key(store::trimText(text));
  // Only the bytes A to Z change, so UTF-8 Arabic text passes intact, and accented letters such as
  // É and é stay different.
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string trimmed(std::string_view text) { return std::string(store::trimText(text)); }

// Blank cells are left out, so the form's defaults apply; a cell that is not a number becomes
// UNREADABLE_NUMBER, which the form's own range check refuses with its message.
std::optional<std::int64_t> amountCell(std::string_view text) {
  if (store::trimText(text).empty()) return std::nullopt;
  return readAmount(text).value_or(UNREADABLE_NUMBER);
}

std::optional<std::int64_t> rateCell(std::string_view text) {
  std::string_view t = store::trimText(text);
  if (t.empty()) return std::nullopt;
  // The sign may stand apart from the number: "20 %" loses its last character, is trimmed again to
  // "20" and gives 2000 basis points.
  if (t.back() == '%') t = store::trimText(t.substr(0, t.size() - 1));
  return parseRate(t).value_or(UNREADABLE_NUMBER);
}

std::optional<std::int64_t> wholeCell(std::string_view text) {
  if (store::trimText(text).empty()) return std::nullopt;
  // Reading at three decimals exposes a fraction: "12" gives 12000 and returns 12, while "1,5"
  // gives 1500, leaves a remainder of 500 and is unreadable.
  const auto thousandths = readDecimalScaled(removeWhitespace(text), 3);
  if (!thousandths || *thousandths % 1000 != 0) return UNREADABLE_NUMBER;
  return *thousandths / 1000;
}

// Whole units for the opening quantity; a fraction is refused here rather than cut, since nobody
// typing a file means to lose part of a count.
std::optional<double> quantityCell(std::string_view text) {
  const auto units = wholeCell(text);
  if (!units) return std::nullopt;
  // The marker is tested before the conversion to double, where it would pass for a real count.
  // NaN survives the truncation in openingUnits and so reaches its range check.
  if (*units == UNREADABLE_NUMBER) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(*units);
}

std::optional<std::string> optionalCell(std::string_view text) {
  if (store::trimText(text).empty()) return std::nullopt;
  return trimmed(text);
}

// The stored kind of a variant cell; anything unknown goes through as typed, for the variant form
// to refuse.
std::string variantKind(std::string_view text) {
  // Folding first lets " Couleur " and "SIZE" match the lower-case words below.
  const std::string key = nameKey(text);
  if (key == "لون" || key == "color" || key == "colour" || key == "couleur") return "color";
  if (key == "مقاس" || key == "size" || key == "taille" || key == "pointure") return "size";
  return key;
}

std::string atRow(std::string_view message, std::size_t row) {
  return std::string(message) + " (السطر " + std::to_string(row) + ").";
}

nlohmann::json rowRecord(const ImportRow& r) {
  return {{"name", r.name},        {"category", r.category},       {"barcode", r.barcode},
          {"sku", r.sku},          {"price", r.price},             {"cost", r.cost},
          {"taxRate", r.taxRate},  {"quantity", r.quantity},       {"lowStock", r.lowStock},
          {"unit", r.unit},        {"variantKind", r.variantKind}, {"variantName", r.variantName},
          {"priceDelta", r.priceDelta}};
}

// Holds the state of one import run. It must be built inside the transaction and before the first
// row, because it takes the shop's names as they were before the file added its own.
class Importer {
 public:
  Importer(const store::DomainContext& ctx, ImportReport& report) : ctx_(ctx), report_(report) {
    for (const auto& row : ctx.db.all("SELECT name FROM products WHERE active = 1")) {
      shopNames_.insert(nameKey(row["name"].get<std::string>()));
    }
    // try_emplace keeps the first id for a folded name, so when two active categories differ only
    // by case, the one that sorts first receives the products.
    for (const auto& row : ctx.db.all("SELECT id, name FROM categories WHERE active = 1 ORDER BY sort, name")) {
      categories_.try_emplace(nameKey(row["name"].get<std::string>()), row["id"].get<std::string>());
    }
  }

  void line(const ImportRow& row, std::size_t number) {
    // One filled variant cell is enough, so a row with a kind but no name takes the variant path
    // instead of becoming a product.
    const bool isVariant = !store::trimText(row.variantKind).empty() || !store::trimText(row.variantName).empty();
    if (isVariant) {
      variantLine(row, number);
    } else {
      productLine(row, number);
    }
  }

 private:
  struct FileProduct {
    std::size_t row = 0;
    std::optional<std::string> id;  // none when its line was refused
  };

  void productLine(const ImportRow& row, std::size_t number) {
    const std::string key = nameKey(row.name);
    // An empty name skips this test so that each nameless row gets the form's own message about
    // the missing name, not one about duplicates. A product row that follows a variant row of the
    // same name is caught here too.
    if (const auto seen = products_.find(key); !key.empty() && seen != products_.end()) {
      throw PosError(atRow("هذا المنتج مكرر في الملف", seen->second.row));
    }
    // The entry is stored before anything can throw. If the row is then refused, the entry stays
    // without an id, which tells later variants that their product failed.
    auto& entry = products_[key];
    entry.row = number;
    claimBarcode(row.barcode, number);
    entry.id = createProduct(row, row.barcode, quantityCell(row.quantity));
  }

  void variantLine(const ImportRow& row, std::size_t number) {
    const std::string key = nameKey(row.name);
    auto found = products_.find(key);
    if (found == products_.end()) {
      // The first line of this product is one of its variants: the product comes from its cells.
      auto& entry = products_[key];
      entry.row = number;
      // The barcode and quantity cells of this row belong to the variant, so the product is
      // created without either.
      entry.id = createProduct(row, "", std::nullopt);
      found = products_.find(key);
    }
    // A refused product line already says why; its variants cannot be checked without it.
    if (!found->second.id) return;
    const std::string& productId = *found->second.id;

    VariantInput input;
    input.productId = productId;
    input.kind = variantKind(row.variantKind);
    input.name = row.variantName;
    input.priceDelta = amountCell(row.priceDelta);
    input.barcode = optionalCell(row.barcode);
    input.openingQty = quantityCell(row.quantity);
    // The key includes the kind, so a colour and a size of one product may share a name.
    const std::string variantKey = productId + '\n' + input.kind + '\n' + nameKey(row.variantName);
    if (const auto seen = variants_.find(variantKey); seen != variants_.end()) {
      throw PosError(atRow("هذا الخيار مكرر في الملف", seen->second));
    }
    // Claimed before the shop check: the earlier row is already in the database by now, and the
    // shop check would refuse the code without saying which row holds it.
    claimBarcode(row.barcode, number);
    requireFreeBarcode(ctx_.db, input.barcode ? store::Value(*input.barcode) : store::Value(nullptr), std::nullopt);
    saveVariant(ctx_, input);
    // Recorded only after the save succeeds, so a repeat of a refused variant is judged on its own
    // cells, not called a duplicate.
    variants_.emplace(variantKey, number);
    ++report_.variants;
    if (input.openingQty && *input.openingQty != 0) ++report_.movements;
  }

  std::string createProduct(const ImportRow& row, std::string_view barcode, std::optional<double> openingQty) {
    // shopNames_ holds only names that were active before the import; repeats within the file are
    // caught through products_.
    if (shopNames_.contains(nameKey(row.name))) throw PosError("يوجد منتج بهذا الاسم في المحل.");
    ProductInput input;
    input.name = row.name;
    input.sku = optionalCell(row.sku);
    input.barcode = optionalCell(barcode);
    input.price = amountCell(row.price);
    input.cost = amountCell(row.cost);
    input.taxRate = rateCell(row.taxRate);
    input.lowStock = wholeCell(row.lowStock);
    input.unit = optionalCell(row.unit);
    input.openingQty = openingQty;
    // This may create a category even if saveProduct then refuses the row. The refusal undoes the
    // whole transaction, so the category does not stay.
    input.categoryId = categoryOf(row.category);
    const std::string id = saveProduct(ctx_, input);
    ++report_.products;
    if (openingUnits(openingQty) != 0) ++report_.movements;
    return id;
  }

  std::optional<std::string> categoryOf(std::string_view name) {
    const std::string key = nameKey(name);
    if (key.empty()) return std::nullopt;
    if (const auto found = categories_.find(key); found != categories_.end()) return found->second;
    const std::string id = saveCategory(ctx_, {std::nullopt, trimmed(name), std::nullopt, std::nullopt});
    // Later rows with the same category name find it here, so it is created and counted once.
    categories_.emplace(key, id);
    ++report_.categories;
    return id;
  }

  // A barcode appears once in the whole file, products and variants together.
  void claimBarcode(std::string_view barcode, std::size_t number) {
    const std::string code = trimmed(barcode);
    if (code.empty()) return;
    // try_emplace leaves the first row number in place, so each later repeat points back to the
    // row that first used the code.
    const auto [seen, fresh] = barcodes_.try_emplace(code, number);
    if (!fresh) throw PosError(atRow("هذا الباركود مكرر في الملف", seen->second));
  }

  const store::DomainContext& ctx_;
  ImportReport& report_;
  std::unordered_set<std::string> shopNames_;
  std::unordered_map<std::string, std::string> categories_;
  std::unordered_map<std::string, FileProduct> products_;
  std::unordered_map<std::string, std::size_t> variants_;
  std::unordered_map<std::string, std::size_t> barcodes_;
};

// Covers the cells as received, before any trimming, and in row order: moving a row or adding a
// space to a cell changes the digest.
std::string rowsDigest(const std::vector<ImportRow>& rows) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& row : rows) list.push_back(rowRecord(row));
  return store::sha256Hex(store::canonicalJson(list));
}

}  // namespace

ImportReport importProducts(const store::DomainContext& ctx, const std::vector<ImportRow>& rows, bool dryRun) {
  access::requirePermission(ctx, "products");
  if (rows.empty()) throw PosError("الملف لا يحتوي على أي منتج.");
  if (rows.size() > IMPORT_ROWS_MAX) throw PosError("الملف كبير جداً: 50000 سطر على الأكثر في المرة الواحدة.");

  ImportReport report;
  try {
    ctx.db.tx([&] {
      Importer importer(ctx, report);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only PosError counts as a refused row. Any other exception leaves the loop and the
        // transaction and reaches the caller without a report.
        try {
          importer.line(rows[i], i + 1);
        } catch (const PosError& e) {
          ++report.errorCount;
          // The count goes on after the list is full: 250 refused rows give errorCount 250 and 200
          // listed errors.
          if (report.errors.size() < IMPORT_ERRORS_LISTED) {
            report.errors.push_back({static_cast<std::int64_t>(i + 1), e.what()});
          }
        }
      }
      // Comes after the loop so that one run reports the errors of every row. The throw makes the
      // transaction roll back; a plain return would keep the writes.
      if (dryRun || report.errorCount > 0) throw UndoImport{};
      // Written in the same transaction as the products, so the entry and the data are kept or
      // lost together. The count is of rows, variants included.
      store::appendJournal(ctx, "product_import", store::newId(),
                           {{"count", static_cast<std::int64_t>(rows.size())}, {"digest", rowsDigest(rows)}});
    });
    // Reached only once tx has returned without throwing. The other counts in the report stay
    // filled after an undo, as the result of the trial.
    report.written = true;
  } catch (const UndoImport&) {
    report.written = false;
  }
  return report;
}

}  // namespace qasirola::catalog
