// Commands of the messaging accountant: each applied once under the shop's owner, answered with a
// message the platform relays, and the remote step's exchange with the platform around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/sessions.h"
#include "pass_fixture.h"
#include "platform/remote_commands.h"
#include "platform/sync_client.h"
#include "selling/selling_fixture.h"

namespace qasirola::platform::testing {
namespace {

using nlohmann::json;

// An image data URL short enough to be kept; further down, the type and the length are varied to
// get a photo left out.
constexpr const char* PHOTO = "data:image/png;base64,iVBORw0KGgo=";

// `extra` is merged into the record itself and not into the payload, because a proof sits beside
// the payload.
json command(const std::string& id, const std::string& kind, json payload = json::object(), json extra = {}) {
  json record{{"id", id}, {"kind", kind}, {"from", "212600000001"}, {"payload", std::move(payload)}};
  // Without `extra` the value is null, which `update` would refuse with an exception.
  if (extra.is_object()) record.update(extra);
  return record;
}

// The fixture's shop, whose database is made in SetUp, after the client that uses it.
class InPlaceShop : public ShopAccess {
 public:
  // Takes the fixture's pointer by reference and does not follow it here, since it is still empty
  // when the fixture's members are built.
  explicit InPlaceShop(std::unique_ptr<store::Database>& db) : db_(db) {}
  // The pointer is followed at each call, by which time SetUp has filled it.
  void run(const std::function<void(store::Database&)>& step) override { step(*db_); }
  void persist() override { ++saves; }
  // Counts the saves, so a handler can check that one came before its request.
  int saves = 0;

 private:
  std::unique_ptr<store::Database>& db_;
};

class RemoteCommands : public selling::testing::SellingTest {
 protected:
  RemoteCommandResult run(const json& record) { return executeRemoteCommand(ownerCtx(), record); }
  std::int64_t remoteEntries() { return count("SELECT count(*) FROM journal WHERE type = 'remote_command'"); }
  // Rows of every table a command writes to, to see that a failed one left nothing.
  std::int64_t written() {
    // One total is enough, since a refused command may add no row to any of these tables. It
    // includes the links and the journal, so a stray entry there shows as well. A change to an
    // existing row would not.
    return count("SELECT (SELECT count(*) FROM cash_moves) + (SELECT count(*) FROM expenses) + "
                 "(SELECT count(*) FROM products) + (SELECT count(*) FROM suppliers) + "
                 "(SELECT count(*) FROM documents) + (SELECT count(*) FROM attachments) + "
                 "(SELECT count(*) FROM remote_refs) + (SELECT count(*) FROM journal)");
  }
};

TEST_F(RemoteCommands, EachKindIsAppliedOnceAndAnsweredAgainWithoutEffect) {
  // The cash commands need an open session; without one they are refused, as the next test shows.
  openSession();
  struct Case {
    json record;
    const char* table;
    const char* refType;  // "" when no link is kept
  };
  // One command of each kind that creates a record, with the table it adds to and the kind of link
  // it leaves. `attach` is tested separately because it needs an earlier record.
  const std::vector<Case> cases = {
      {command("c1", "cash_in", {{"amount", 50000}, {"reason", "سحب من البنك"}}), "cash_moves", "cash_move"},
      {command("c2", "cash_out", {{"amount", 20000.4}}), "cash_moves", "cash_move"},
      {command("c3", "expense", {{"amount", 45000}, {"category", "كهرباء وماء"}}), "expenses", "expense"},
      {command("c4", "product", {{"name", "Huile Argan"}, {"price", 12000}, {"qty", 10}}), "products", "product"},
      {command("c5", "supplier", {{"name", "  Atlas  "}, {"phone", "212611"}}), "suppliers", ""},
      {command("c6", "document", {{"type", "quote"}, {"lines", json::array({{{"name", "Huile"}, {"qty", 3}, {"price", 9000}}})}}),
       "documents", "document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record.dump());
    const auto before = count(std::string("SELECT count(*) FROM ") + c.table);
    const auto first = run(c.record);
    EXPECT_EQ(first.status, "applied") << first.message;
    // The same record with the same id, as happens when an acknowledgement is lost and the
    // platform sends the command again.
    const auto again = run(c.record);
    EXPECT_EQ(again.status, "applied");
    // Counted after both runs, so the second one must not have added a row.
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + c.table), before + 1);
    EXPECT_EQ(count("SELECT count(*) FROM journal WHERE type = 'remote_command' AND ref_id = ?",
                    store::Params::array({c.record["id"]})),
              1);
    // The link leads from the command id to the record it made, which a later photo needs to find
    // its target. A supplier keeps none, so the query gives null.
    EXPECT_EQ(db->value("SELECT ref_type FROM remote_refs WHERE command_id = ?", store::Params::array({c.record["id"]})),
              *c.refType ? json(c.refType) : json());
    // A repeated document command gives back the same reference and id, so the document can be
    // sent again. The other kinds only say that they were already applied.
    if (c.record["kind"] == "document") {
      EXPECT_EQ(first.docType, "quote");
      EXPECT_FALSE(first.docRef.empty());
      EXPECT_EQ(again.docRef, first.docRef);
      EXPECT_EQ(again.docId, first.docId);
    } else {
      EXPECT_EQ(again.message, "سبق تطبيقه");
    }
  }
  // What the records say about where they came from.
  EXPECT_EQ(db->value("SELECT category FROM cash_moves WHERE kind = 'in'"), "سحب من البنك");
  // The fraction is rounded away: 20000.4 is booked as 20000.
  EXPECT_EQ(db->value("SELECT amount FROM cash_moves WHERE kind = 'out'"), 20000);
  // With no `by` in the payload, the sender's number is the label, with a plus sign put in front.
  EXPECT_EQ(db->value("SELECT note FROM expenses"), "📱 واتساب (+212600000001)");
  EXPECT_EQ(db->value("SELECT phone FROM suppliers"), "+212611");
  EXPECT_EQ(db->value("SELECT name FROM suppliers"), "Atlas");
  // A quote made from a command is stored as sent, while an invoice is stored as issued, as a
  // later test shows.
  EXPECT_EQ(db->value("SELECT status FROM documents"), "sent");
  EXPECT_EQ(db->value("SELECT source FROM documents"), "whatsapp");
  EXPECT_EQ(db->value("SELECT notes FROM documents"), "Créé via WhatsApp (+212600000001)");
  expectJournalIntact();
}

TEST_F(RemoteCommands, RefusedCommandsWriteNothingAndSayWhy) {
  // Far beyond what a 64-bit integer can hold, so it has to be refused before it is converted.
  const json huge = 1e300;
  // Pairs each record with the exact answer expected. No session is opened in this test, which is
  // why the plain cash_out of f1 is refused. An amount sent as text, as in f5, is refused too,
  // although catalogue prices may be text.
  const std::vector<std::pair<json, std::string>> cases = {
      {command("f1", "cash_out", {{"amount", 1000}}), "الصندوق مسدود فالمحل: افتحه ثم أعد الطلب."},
      {command("f2", "attach", {{"target", "nothing"}}, {{"proof", {{"data_url", PHOTO}}}}),
       "العملية الأصلية لم تصل بعد لهذا الجهاز."},
      {command("f3", "attach", json::object(), {{"proof", {{"data_url", PHOTO}}}}), "العملية الأصلية لم تصل بعد لهذا الجهاز."},
      {command("f4", "teleport"), "أمر غير معروف لهذا الإصدار من البرنامج."},
      {command("f5", "expense", {{"amount", "450"}}), "قيمة غير صالحة في الأمر."},
      {command("f6", "expense", {{"amount", huge}}), "قيمة غير صالحة في الأمر."},
      {command("f7", "product", {{"name", {{"x", 1}}}}), "قيمة غير صالحة في الأمر."},
      {command("f8", "document", {{"lines", "three"}}), "قيمة غير صالحة في الأمر."},
      {command("f9", "expense", json::array({1, 2})), "قيمة غير صالحة في الأمر."},
      {command("f10", "product", {{"name", "X"}, {"price", true}}), "قيمة غير صالحة في الأمر."},
      {json("not a record"), "قيمة غير صالحة في الأمر."},
      {command("", "cash_in"), "أمر بدون معرّف."},
      // The owning operations' own refusals come back as they are.
      {command("f11", "supplier", {{"name", "  "}}), "اسم المورد مطلوب."},
  };
  // Taken once for the whole list: a row left by one of the commands would show in the final
  // comparison.
  const auto before = written();
  for (const auto& [record, message] : cases) {
    SCOPED_TRACE(record.dump());
    const auto result = run(record);
    EXPECT_EQ(result.status, "failed");
    EXPECT_EQ(result.message, message);
  }
  EXPECT_EQ(written(), before);
}

TEST_F(RemoteCommands, ProofsCategoriesLinesAndSender) {
  openSession();
  const std::string longName(50, 'a');
  // A category the shop knows is kept; an unknown one such as "xyz" is filed under the general
  // category, and the expense is still booked.
  const std::vector<std::pair<std::string, std::string>> categories = {{"كراء", "كراء"}, {"xyz", "أخرى"}};
  for (const auto& [sent, kept] : categories) {
    // These ids are used again below, where photos name the expense they belong to by its command
    // id.
    const auto result = run(command("e-" + sent, "expense", {{"amount", 1000}, {"category", sent}, {"by", longName}}));
    ASSERT_EQ(result.status, "applied") << result.message;
    // Goes through the link table, since the answer to an expense command is not checked for the
    // id of its row.
    EXPECT_EQ(db->value("SELECT category FROM expenses WHERE id = (SELECT ref_id FROM remote_refs WHERE command_id = ?)",
                        store::Params::array({"e-" + sent})),
              kept);
  }
  // The sender's label is cut to 40 characters, counted as characters.
  EXPECT_EQ(db->value("SELECT note FROM expenses LIMIT 1"), "📱 واتساب (" + std::string(40, 'a') + ")");

  // A photo that comes after its expense lands on it; a missing one is refused in both wordings.
  EXPECT_EQ(run(command("a1", "attach", {{"target", "e-كراء"}}, {{"proof", {{"proof_error", true}}}})).message,
            "تعذر جلب الصورة من واتساب، عاود صيفطها.");
  // Here no proof was sent at all, while a1 carried a proof that says the photo could not be
  // fetched. The sender gets a different message for each.
  EXPECT_EQ(run(command("a2", "attach", {{"target", "e-كراء"}})).message, "الصورة غير موجودة.");
  // The target is the id of the command that made the expense, not the id of its row, which the
  // platform does not have to know.
  const auto attached =
      run(command("a3", "attach", {{"target", "e-كراء"}}, {{"proof", {{"data_url", PHOTO}, {"width", 10}, {"height", 8}}}}));
  EXPECT_EQ(attached.status, "applied") << attached.message;
  // a1 and a2 were refused and stored nothing, so the row read here is the one from a3.
  const auto photo = db->get("SELECT ref_type, ref_id, note, source, width FROM attachments");
  ASSERT_TRUE(photo);
  EXPECT_EQ((*photo)["ref_type"], "expense");
  EXPECT_EQ((*photo)["ref_id"], db->value("SELECT ref_id FROM remote_refs WHERE command_id = 'e-كراء'"));
  EXPECT_EQ((*photo)["note"], "WhatsApp");
  EXPECT_EQ((*photo)["source"], "whatsapp");
  EXPECT_EQ((*photo)["width"], 10);

  // For a new product the photo is optional: when it fails the product is still added, and the
  // message says that the picture is missing. An attach command, which is nothing but its photo,
  // fails instead.
  const auto product = run(command("p1", "product", {{"name", "Savon"}, {"price", 500}}, {{"proof", {{"proof_error", true}}}}));
  EXPECT_EQ(product.status, "applied");
  EXPECT_EQ(product.message, "تزاد بلا صورة (ما وصلاتش)");

  // A photo of a phone's size becomes the new product's picture; one that is not an image, or too
  // large to keep, is left out with the same message as a photo that never arrived.
  const std::string bigPhoto = "data:image/jpeg;base64," + std::string(80'000, 'A');
  // Nearly nine times as long as the one above, enough to be over the limit.
  const std::string hugePhoto = "data:image/jpeg;base64," + std::string(700'000, 'A');
  const struct {
    std::string id, photo;
    bool kept;
  } photos[] = {{"p2", bigPhoto, true}, {"p3", "data:text/html;base64,PHNjcmlwdD4=", false}, {"p4", hugePhoto, false}};
  for (const auto& c : photos) {
    // Each product gets a name of its own, so its picture can be looked up by that name.
    const auto added = run(command(c.id, "product", {{"name", "Argan " + c.id}, {"price", 12000}},
                                   {{"proof", {{"data_url", c.photo}}}}));
    ASSERT_EQ(added.status, "applied") << c.id << " " << added.message;
    EXPECT_EQ(added.message, c.kept ? "" : "تزاد بلا صورة (ما وصلاتش)") << c.id;
    const auto image = db->value("SELECT image FROM products WHERE name = ?", store::Params::array({"Argan " + c.id}));
    // A picture that was left out is stored as null, with nothing of the rejected data kept.
    EXPECT_EQ(image, c.kept ? store::Value(c.photo) : store::Value(nullptr)) << c.id;
  }

  json lines = json::array();
  // Five lines more than a document takes, to see where the list is cut.
  for (int i = 1; i <= 35; ++i) lines.push_back({{"name", "L" + std::to_string(i)}, {"qty", 1}, {"price", 100}, {"tax_rate", 2000}});
  // No `type` is given, so the document becomes an invoice.
  const auto invoice = run(command("d1", "document", {{"lines", lines}, {"customer", {{"name", "Atlas SARL"}, {"phone", "+2126"}}}}));
  ASSERT_EQ(invoice.status, "applied") << invoice.message;
  EXPECT_EQ(invoice.docType, "invoice");
  // The first 30 of the 35 lines are the limit for one document; a longer list is shortened and
  // the command is not refused.
  EXPECT_EQ(count("SELECT count(*) FROM document_lines WHERE document_id = ?", store::Params::array({invoice.docId})), 30);
  const auto doc = db->get("SELECT status, customer_name, customer_phone FROM documents WHERE id = ?",
                           store::Params::array({invoice.docId}));
  EXPECT_EQ((*doc)["status"], "issued");
  EXPECT_EQ((*doc)["customer_name"], "Atlas SARL");
  EXPECT_EQ((*doc)["customer_phone"], "+2126");
  // The printed document must show the same reference that the answer gives the sender.
  EXPECT_NE(renderRemoteDocument(*db, invoice.docId).find(invoice.docRef), std::string::npos);
}

TEST_F(RemoteCommands, WithoutAnActiveOwnerNothingIsApplied) {
  // The context passed in still names the owner, so the refusal has to come from the user row,
  // which is no longer active.
  db->run("UPDATE users SET active = 0 WHERE role = 'owner'");
  const auto result = run(command("o1", "supplier", {{"name", "Atlas"}}));
  EXPECT_EQ(result.status, "failed");
  EXPECT_EQ(result.message, "لا يوجد مالك في البرنامج.");
}

TEST_F(RemoteCommands, DailySummaryFigures) {
  // Taken before a session is opened: the summary still works and reports no expected cash.
  const auto closed = dailySummary(ownerCtx());
  EXPECT_EQ(closed["session_open"], false);
  EXPECT_EQ(closed["cash_expected"], 0);

  // The session is the cashier's, yet the sale and the owner's remote expense below both count in
  // its cash.
  accounts::openSession(ctxFor(cashier), 10000);
  const auto soap = product({.name = "صابون", .price = 2500});
  sell({line(soap, 2)});
  ASSERT_EQ(run(command("s1", "expense", {{"amount", 1500}, {"category", "نقل"}})).status, "applied");
  const auto summary = dailySummary(ownerCtx());
  EXPECT_EQ(summary["session_open"], true);
  // The opening cash of 10000, plus two soaps at 2500, less the expense of 1500, gives 13500.
  EXPECT_EQ(summary["cash_expected"], 10000 + 5000 - 1500);
  EXPECT_EQ(summary["today"]["sales_total"], 5000);
  EXPECT_EQ(summary["today"]["sales_count"], 1);
  EXPECT_EQ(summary["today"]["refunds_total"], 0);
  EXPECT_EQ(summary["today"]["expenses_total"], 1500);
  // Ten characters is the length of a date written as year, month and day with dashes.
  EXPECT_EQ(summary["today"]["day"].get<std::string>().size(), 10u);
}

TEST(RemoteCatalogText, Sha1AndTheExactListText) {
  // Published SHA-1 results, so the hash is checked against something other than the program
  // itself.
  EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");

  // A database of its own without the shop fixture, so the list holds nothing but the rows
  // inserted here.
  auto db = store::Database::create();
  // p2 is inserted before p1 to show that the list does not follow insertion order. p3 is not
  // active and p4 is not for sale, so both must be missing from it.
  db->run("INSERT INTO products (id, origin, name, barcode, price, cost, tax_rate, active, sellable, created_at, updated_at) "
          "VALUES ('p2', 'local', 'زيت \"1L\"', '611', 9000, 0, 2000, 1, 1, 'x', 'x'), "
          "('p1', 'local', 'Ail', NULL, 150, 0, 0, 1, 1, 'x', 'x'), "
          "('p3', 'local', 'Archivé', NULL, 150, 0, 0, 0, 1, 'x', 'x'), "
          "('p4', 'local', 'Interne', NULL, 150, 0, 0, 1, 0, 'x', 'x')");
  const auto catalog = remoteCatalog(*db);
  // The text is compared character by character because the hash is taken over it: another key
  // order or spacing would make an unchanged catalogue look changed. A product without a barcode
  // has no such key, rather than a null.
  EXPECT_EQ(catalog.text,
            R"([{"id":"p1","name":"Ail","price":150,"tax_rate":0},)"
            R"({"id":"p2","name":"زيت \"1L\"","price":9000,"tax_rate":2000,"barcode":"611"}])");
  EXPECT_EQ(catalog.hash, sha1Hex(catalog.text));
  EXPECT_EQ(catalog.products.size(), 2u);
}

// The remote step against a scripted platform.
class RemoteStep : public RemoteCommands {
 protected:
  void SetUp() override {
    // Must come first, since it makes the database the token is written to.
    RemoteCommands::SetUp();
    store::setSyncState(*db, {{"token", "tok"}});
  }
  // A null hash means the platform reports no catalogue yet, so the step has one to post.
  Json commands(Json list, Json hash = nullptr) { return {{"commands", std::move(list)}, {"catalog_hash", hash}}; }
  std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& call : transport.calls) out.push_back(call.method + " " + call.path);
    return out;
  }
  // In milliseconds; the tests pass the time in, so waits of minutes need no real waiting.
  static constexpr std::int64_t T = 1'800'000'000'000;
  InPlaceShop shop{db};
  ScriptedTransport transport;
  // Built before SetUp runs, so it may only reach the database through the shop, once a step is
  // run.
  SyncClient client{shop, transport};
};

TEST_F(RemoteStep, SwitchedOffAsksOncePerMinuteAndNothingElse) {
  transport.expect("GET", "/status", {{"features", {{"wa_bot", false}}}});
  EXPECT_EQ(client.runRemote(T), 0);
  // Exactly one minute later is still too soon. The script is empty at this point, so a request
  // would fail the test.
  EXPECT_EQ(client.runRemote(T + 60'000), 0);
  transport.expect("GET", "/status", {{"features", {{"wa_bot", false}}}});
  // One millisecond past the minute the status is asked for again.
  EXPECT_EQ(client.runRemote(T + 60'001), 0);
  // With the feature off, no commands are fetched and neither catalogue nor summary is sent.
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /status", "GET /status"}));
  EXPECT_EQ(store::getSyncState(*db, "wa_bot"), "0");
}

// The script below also fixes the order of a full step: status, commands, documents,
// acknowledgement, catalogue and summary.
TEST_F(RemoteStep, CommandsAreSavedBeforeTheyAreAcknowledgedAndDocumentsGoBack) {
  openSession();
  transport.expect("GET", "/status", {{"features", {{"wa_bot", true}}}});
  // One command that makes an invoice and one of an unknown kind, so both outcomes go through the
  // same acknowledgement.
  transport.expect("GET", "/commands",
                   commands({command("k1", "document", {{"lines", json::array({{{"name", "Huile"}, {"qty", 1}, {"price", 100}}})}}),
                             command("k2", "teleport")}));
  std::string ref;
  transport.expectWith("POST", "/wa/documents", [&](const RecordedCall& call) -> Json {
    // The reference is made during the step, so it is picked up here for the checks that follow.
    ref = call.body->at("ref").get<std::string>();
    EXPECT_EQ(call.body->at("command_id"), "k1");
    EXPECT_EQ(call.body->at("type"), "invoice");
    EXPECT_NE(call.body->at("html").get<std::string>().find(ref), std::string::npos);
    // Losing the document on its way must not hold back the acknowledgement or the steps after it.
    throw TransportError("lost");  // ignored
  });
  transport.expectWith("POST", "/commands/ack", [&](const RecordedCall& call) {
    // If the acknowledgement went out before the save, a crash in between could lose a command the
    // platform no longer sends.
    EXPECT_EQ(shop.saves, 1);
    // Results keep the order of the commands. An applied document answers with its reference, and
    // a refused command is acknowledged too, with its reason.
    EXPECT_EQ(call.body->at("results"),
              json::parse(R"([{"id":"k1","status":"applied","message":")" + ref +
                          R"("},{"id":"k2","status":"failed","message":"أمر غير معروف لهذا الإصدار من البرنامج."}])"));
    return Json{{"ok", true}};
  });
  transport.expectWith("POST", "/wa/catalog", [&](const RecordedCall& call) {
    EXPECT_EQ(call.body->at("hash"), remoteCatalog(*db).hash);
    return Json{{"ok", true}};
  });
  transport.expectWith("POST", "/summary", [&](const RecordedCall& call) {
    EXPECT_EQ(call.body->at("session_open"), true);
    EXPECT_EQ(call.body->at("cash_expected"), 0);
    return Json{{"ok", true}};
  });
  // Both commands count, the failed one as well.
  EXPECT_EQ(client.runRemote(T), 2);
  ASSERT_EQ(client.lastRemote().size(), 2u);
  // The answers stay available on the client after the step, in the same order as the commands.
  EXPECT_EQ(client.lastRemote()[0].docRef, ref);
  EXPECT_TRUE(transport.script.empty());
}

TEST_F(RemoteStep, AnUnchangedCatalogueIsNotPostedAgain) {
  product({.name = "Thé"});
  // Puts the last status check well after every time used here, so no step asks for the status and
  // the script can leave it out.
  store::setSyncState(*db, {{"wa_bot", "1"}, {"wa_checked_at", std::to_string(T + 10'000'000)}});
  transport.expect("GET", "/commands", commands(json::array()));
  transport.expect("POST", "/wa/catalog", {{"ok", true}});
  transport.expect("POST", "/summary", {{"ok", true}});
  client.runRemote(T);
  // The hash of the list as just posted, handed back below as the one the platform knows.
  const auto hash = remoteCatalog(*db).hash;

  // Ten minutes later the platform knows the same list: nothing goes out but the summary.
  transport.expect("GET", "/commands", commands(json::array(), hash));
  transport.expect("POST", "/summary", {{"ok", true}});
  // 700 seconds later, so the ten minutes are over and the summary is due. The catalogue is due as
  // well but is held back because the hashes match.
  client.runRemote(T + 700'000);
  // Within ten minutes a changed list waits; after them it goes.
  product({.name = "Café"});
  transport.expect("GET", "/commands", commands(json::array(), hash));
  // Only 30 seconds after the last step that sent something: the commands are still fetched, but
  // the new product has to wait.
  client.runRemote(T + 700'000 + 30'000);
  transport.expect("GET", "/commands", commands(json::array(), hash));
  transport.expect("POST", "/wa/catalog", {{"ok", true}});
  transport.expect("POST", "/summary", {{"ok", true}});
  // 700,001 milliseconds after the last summary. The platform still reports the old hash, which no
  // longer matches the list with the second product, so both go out.
  client.runRemote(T + 1'400'001);
  EXPECT_TRUE(transport.script.empty());
}

TEST_F(RemoteStep, A401PassesOnOtherFailuresEndQuietlyAndCommandsComeAgain) {
  store::setSyncState(*db, {{"wa_bot", "1"}, {"wa_checked_at", std::to_string(T + 10'000'000)}});
  transport.expectError("GET", "/commands", 401, "انتهت صلاحية ربط الجهاز.");
  // A 401 means the device's pairing is no longer accepted, so the caller has to hear of it and
  // cannot be given a plain zero.
  EXPECT_THROW(client.runRemote(T), SyncHttpError);

  transport.expectError("GET", "/commands", 503, "غير متاحة");
  // Any other failure ends the step with nothing handled and no exception, and leaves the work to
  // a later step.
  EXPECT_EQ(client.runRemote(T), 0);

  const auto cmd = command("r1", "supplier", {{"name", "Atlas"}});
  transport.expect("GET", "/commands", commands(json::array({cmd})));
  // The supplier is already stored when this fails, so the platform has no answer for the command
  // and will send it again.
  transport.expectError("POST", "/commands/ack", 500, "خطأ");
  // Nothing counts as handled until the acknowledgement gets through, although the command itself
  // was applied.
  EXPECT_EQ(client.runRemote(T), 0);

  transport.expect("GET", "/commands", commands(json::array({cmd})));
  transport.expectWith("POST", "/commands/ack", [](const RecordedCall& call) {
    // The second time, the command is recognised by its id and only answered.
    EXPECT_EQ(call.body->at("results")[0]["message"], "سبق تطبيقه");
    return Json{{"ok", true}};
  });
  // The failed steps ended before reaching the catalogue and the summary, so both are still due at
  // the same time T.
  transport.expect("POST", "/wa/catalog", {{"ok", true}});
  transport.expect("POST", "/summary", {{"ok", true}});
  // A command that was applied earlier and is only answered now counts as handled.
  EXPECT_EQ(client.runRemote(T), 1);
  // The command arrived twice but made a single supplier.
  EXPECT_EQ(count("SELECT count(*) FROM suppliers"), 1);
  EXPECT_TRUE(transport.script.empty());
}

}  // namespace
}  // namespace qasirola::platform::testing
