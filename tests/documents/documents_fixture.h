#pragma once

#include <string>
#include <vector>

#include "documents/document.h"
#include "documents/document_create.h"
#include "documents/document_input.h"
#include "documents/document_queries.h"
#include "selling/selling_fixture.h"

namespace qasirola::documents::testing {

using Json = nlohmann::json;
using qasirola::testing::refusal;

// The selling shop (owner, manager, cashier, a clock starting at 2026-03-01T10:00:00Z that moves
// one second at every reading), with quotes and invoices written through the real operations.
class DocumentsTest : public selling::testing::SellingTest {
 protected:
  static DocumentLineInput item(std::string name, Json qty, Json unitPrice, Json taxRate = nullptr,
                                Json discountBp = nullptr) {
    return {.name = std::move(name), .qty = std::move(qty), .unitPrice = std::move(unitPrice),
            .discountBp = std::move(discountBp), .taxRate = std::move(taxRate)};
  }
  static DocumentInput input(std::string type, std::string customer = "Société Atlas") {
    return {.type = std::move(type), .customerName = std::move(customer), .lines = {item("Prestation", 1, 10000)}};
  }
  std::string create(const DocumentInput& in) { return createDocument(ownerCtx(), in); }
  std::string create(const std::string& type) { return create(input(type)); }
  Document doc(const std::string& id) { return *findDocument(*db, id); }
  // Puts a document in a state without going through the operations that lead there.
  void force(const std::string& id, const std::string& status) {
    db->run("UPDATE documents SET status = ? WHERE id = ?", store::Params::array({status, id}));
  }
  std::int64_t journalCount() { return count("SELECT COUNT(*) FROM journal"); }
  // The last journal entry's type, reference and digest.
  store::Row lastEntry() { return *db->get("SELECT type, ref_id, digest FROM journal ORDER BY seq DESC LIMIT 1"); }
  static std::string digestOf(const Json& payload) { return store::sha256Hex(store::canonicalJson(payload)); }
};

}  // namespace qasirola::documents::testing
