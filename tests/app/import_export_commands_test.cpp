/*
 * Checks the import path at two levels: the size limits applied while a raw request body is read,
 * with no shop involved, and then the import and export commands on an open shop. Bodies for the
 * first part are glued together as text, since their byte size is what counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "app/bridge_request.h"
#include "store/pos_error.h"

namespace qasirola::app::testing {
namespace {

using ImportExportCommandsTest = AppTest;

// An import request of `rows` lines of `cellBytes` characters in a name each.
std::string importBody(std::size_t rows, std::size_t cellBytes, const std::string& cmd = IMPORT_COMMAND) {
  // The name's length sets the row size: with 120 characters a row takes 209 bytes, so 50,000 rows
  // and their commas come to about 10.5 million.
  std::string body = R"({"cmd":")" + cmd + R"(","args":{"dryRun":true,"rows":[)";
  const std::string line = R"({"name":")" + std::string(cellBytes, 'x') +
                           R"(","price":"12,50","barcode":"6111","category":"c","quantity":"3","taxRate":"20"})";
  for (std::size_t i = 0; i < rows; ++i) body += (i ? "," : "") + line;
  return body + "]}}";
}

// Gives the error code, or an empty text when the body is accepted. Exceptions other than PosError
// pass through and fail the test.
std::string refusalCode(const std::string& body) {
  try {
    readBridgeRequest(body);
  } catch (const store::PosError& e) {
    return e.code();
  }
  return "";
}

TEST(ImportRequestLimits, AFullFileGetsThroughAndNothingElseThatLarge) {
  // 50,000 lines well past the ordinary limit.
  const auto full = importBody(50'000, 120);
  // Guards the test itself: a body within the ordinary limit would prove nothing about the
  // import's larger one.
  ASSERT_GT(full.size(), MAX_REQUEST_BYTES);
  EXPECT_EQ(readBridgeRequest(full).args["rows"].size(), 50'000u);
  EXPECT_EQ(refusalCode(importBody(50'000, 120, "saveProduct")), "too_large");
  // Past the import's own bytes, or its count of values.
  EXPECT_EQ(refusalCode(importBody(300, MAX_IMPORT_REQUEST_BYTES / 300)), "too_large");
  std::string manyValues = R"({"cmd":"importProducts","args":{"rows":[)";
  // Stops barely past the ordinary byte limit, at two bytes a value; the "0" added below closes
  // the list after the last comma.
  for (std::size_t i = 0; manyValues.size() <= MAX_REQUEST_BYTES; ++i) manyValues += "0,0,0,0,0,0,0,0,0,";
  EXPECT_EQ(refusalCode(manyValues + "0]}}"), "too_large");
}

TEST_F(ImportExportCommandsTest, ImportsTextCellsUnderItsPermissionAndExportsTheListsUnderTheirs) {
  open();
  signIn(OWNER_PIN);
  // Two rows with one name make a single product: the second adds a variant, hence one product and
  // one variant, but two exported lines.
  const Json rows = {{{"name", "Thé"}, {"price", "12,50"}, {"quantity", "4"}, {"category", "Boissons"}},
                     {{"name", "Thé"}, {"variantKind", "لون"}, {"variantName", "أخضر"}, {"barcode", "611"}}};
  const auto dry = ok("importProducts", {{"rows", rows}, {"dryRun", true}});
  EXPECT_EQ(dry["written"], false);
  EXPECT_EQ(dry["products"], 1);
  EXPECT_EQ(ok("listProducts").size(), 0u);
  const auto done = ok("importProducts", {{"rows", rows}});
  EXPECT_EQ(done["written"], true);
  EXPECT_EQ(done["variants"], 1);
  EXPECT_EQ(done["errors"], Json::array());
  const auto exported = ok("exportProducts");
  ASSERT_EQ(exported.size(), 2u);
  // The decimal comma of the import comes back as a point.
  EXPECT_EQ(exported[0]["price"], "12.50");
  EXPECT_EQ(exported[1]["barcode"], "611");

  // A cell is a text, as the file held it.
  EXPECT_EQ(call("importProducts", {{"rows", {{{"name", "x"}, {"price", 1250}}}}})["error"]["code"], "invalid_args");

  ok("saveCustomer", {{"name", "Karim"}, {"phone", "06 12"}, {"credit_limit", 50000}});
  signIn(CASHIER_PIN);
  EXPECT_EQ(call("importProducts", {{"rows", rows}})["error"]["code"], "forbidden");
  EXPECT_EQ(call("exportProducts")["error"]["code"], "forbidden");
  EXPECT_EQ(call("exportSuppliers")["error"]["code"], "forbidden");
  // A cashier may export customers, though not products or suppliers. The phone has lost its
  // space, and the limit of 50000 is written as "500".
  const auto customers = ok("exportCustomers");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(customers[0]["phone"], "0612");
  EXPECT_EQ(customers[0]["creditLimit"], "500");
}

}  // namespace
}  // namespace qasirola::app::testing
