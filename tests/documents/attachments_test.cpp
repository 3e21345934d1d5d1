/*
 * Tests how photos are attached to shop records: which images are accepted, which record they may
 * prove, who may add them and what the journal keeps. Each test gets a fresh database with three
 * users, one session and a few records, then calls the attachment functions through a context
 * naming the actor, an optional approver and a fixed time. Refusals are caught as PosError values,
 * so that message and code can both be checked. The counts taken after refusals show that nothing
 * was stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "access/users.h"
#include "documents/attachments.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::documents {
namespace {

// Runs fn and hands back the PosError it throws, by value, so one call can check what() or code().
// An exception of another type passes through and fails the test by itself.
store::PosError refusal(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const store::PosError& e) {
    return e;
  }
  // ADD_FAILURE records the failure and carries on, which a function with a return value needs:
  // the fatal FAIL only works where the return type is void. The empty error below just lets the
  // caller finish.
  ADD_FAILURE() << "no PosError";
  return store::PosError("");
}

class AttachmentsTest : public ::testing::Test {
 protected:
  // The order matters: the session row needs the owner's id, and the cash moves name the session.
  void SetUp() override {
    db = store::Database::create();
    // Takes the id from the inserted user, so the ids compared later are those in the database.
    auto actor = [&](const char* name, const char* role) {
      const auto u = access::insertUser(*db, {name, role, {"unused", "unused"}});
      return store::Actor{u.id, u.name, u.role};
    };
    owner = actor("المالك", "owner");
    manager = actor("المسير", "manager");
    cashier = actor("الكاشير", "cashier");
    // The records the photos prove: cash moves "m1" and "e7", an expense "e7".
    db->run("INSERT INTO sessions (id, number, user_id, opened_at) VALUES ('s1', 1, ?, '2026-03-01T09:00:00.000Z')",
            store::Params::array({owner.id}));
    for (const char* id : {"m1", "e7"}) {
      db->run("INSERT INTO cash_moves (id, session_id, kind, amount, created_at) VALUES (?, 's1', 'in', 100, 'x')",
              store::Params::array({id}));
    }
    // The id "e7" exists both as a cash move and as an expense, so a lookup that ignored the
    // record's kind would be noticed.
    db->run("INSERT INTO expenses (id, created_at, category, amount) VALUES ('e7', 'x', 'كراء', 100)");
  }
  // Without an approver the actor stands on their own rights. The clock is constant, so records
  // made in one test share the same time.
  store::DomainContext ctxFor(const store::Actor& actor, std::optional<store::Actor> approver = std::nullopt) {
    return {*db, actor, std::move(approver), [] { return std::string("2026-03-01T10:00:00.000Z"); }};
  }
  // An input that is accepted as it stands if the data URL is; tests change one field at a time,
  // so a refusal has a single cause.
  AttachmentInput photo(std::string dataUrl, std::string refId = "m1") {
    return {"cash_move", std::move(refId), std::move(dataUrl), 640, 480, std::nullopt, std::nullopt};
  }

  std::unique_ptr<store::Database> db;
  store::Actor owner, manager, cashier;
};

TEST_F(AttachmentsTest, OnlyJpegPngAndWebpDataUrlsAreStored) {
  // Each entry breaks one rule: image type, empty payload, missing base64 marker, a space inside
  // the data, the URL-safe characters "-" and "_", upper-case scheme, missing scheme, or a letter
  // after a known type.
  const char* refused[] = {
      "data:image/gif;base64,R0lGODlh",
      "data:image/jpeg;base64,",
      "data:image/jpeg,/9j/4AAQ",
      "data:image/jpeg;base64,/9j/4A AQ",
      "data:image/jpeg;base64,/9j/4A-_",
      "data:image/svg+xml;base64,PHN2Zz4=",
      "DATA:image/png;base64,iVBORw0K",
      "image/png;base64,iVBORw0K",
      "data:image/pngx;base64,iVBORw0K",
      "",
  };
  for (const char* url : refused) {
    EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), photo(url)); }).what(), "صيغة الصورة غير مدعومة.") << url;
  }
  EXPECT_EQ(db->value("SELECT count(*) FROM attachments"), 0);

  for (const char* mime : {"image/jpeg", "image/png", "image/webp"}) {
    // White space around the whole URL is trimmed, while the space inside the data above is
    // refused.
    const auto id = addAttachment(ctxFor(owner), photo(std::string("  data:") + mime + ";base64,iVBORw0KGgo=\n"));
    const auto row = *getAttachment(*db, id);
    EXPECT_EQ(row["mime"], mime);
    EXPECT_EQ(row["data"], "iVBORw0KGgo=");
    // The "=" padding is not subtracted, so the figure can exceed the real decoded size by a byte
    // or two.
    EXPECT_EQ(row["bytes"], 9);  // whole part of 12 × 3 ÷ 4
    EXPECT_EQ(row["source"], "counter");
    EXPECT_EQ(row["width"], 640);
    EXPECT_EQ(row["user_id"], owner.id);
    EXPECT_EQ(attachmentDataUrl(row), std::string("data:") + mime + ";base64,iVBORw0KGgo=");
  }
}

TEST_F(AttachmentsTest, APhotoAbove450000DecodedBytesIsRefused) {
  // 600000 base64 characters decode to exactly 450000 bytes; four more are 450003.
  const std::string atLimit = "data:image/jpeg;base64," + std::string(600'000, 'A');
  const auto id = addAttachment(ctxFor(owner), photo(atLimit));
  // The limit itself is accepted; only a larger size is refused.
  EXPECT_EQ((*getAttachment(*db, id))["bytes"], MAX_ATTACHMENT_BYTES);
  const std::string above = "data:image/jpeg;base64," + std::string(600'004, 'A');
  EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), photo(above)); }).what(), "الصورة كبيرة جداً.");
  EXPECT_EQ(db->value("SELECT count(*) FROM attachments"), 1);
}

TEST_F(AttachmentsTest, APhotoProvesAnExistingRecordOfAKnownKind) {
  struct Case {
    const char* refType;
    const char* refId;
    const char* message;
  };
  // Kinds match exactly, case included. The last four rows use a known kind, so they pass that
  // check and fail on the record lookup instead.
  const Case cases[] = {
      {"invoice", "m1", "نوع السجل المرفق غير معروف."},
      {"", "m1", "نوع السجل المرفق غير معروف."},
      {"CASH_MOVE", "m1", "نوع السجل المرفق غير معروف."},
      {"cash_move", "nothing", "السجل المرفق غير موجود."},
      {"expense", "m1", "السجل المرفق غير موجود."},  // a cash move, not an expense
      {"product", "m1", "السجل المرفق غير موجود."},
      {"document", "m1", "السجل المرفق غير موجود."},
  };
  for (const auto& c : cases) {
    auto input = photo("data:image/png;base64,AAAA", c.refId);
    input.refType = c.refType;
    EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), input); }).what(), c.message) << c.refType << " " << c.refId;
  }
  auto input = photo("data:image/png;base64,AAAA");
  // 1 << 20 is 1 048 576 characters, far above the 500 allowed.
  input.note = std::string(1 << 20, 'x');
  EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), input); }).what(), "النص طويل جداً (500 حرف على الأكثر).");
  input = photo("data:image/png;base64,AAAA");
  // An implausible width is answered with the same message as an unsupported format.
  input.width = 1'000'000;
  EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), input); }).what(), "صيغة الصورة غير مدعومة.");
  input = photo("data:image/png;base64,AAAA");
  input.source = "email";
  EXPECT_STREQ(refusal([&] { addAttachment(ctxFor(owner), input); }).what(), "مصدر الصورة غير معروف.");
  EXPECT_EQ(db->value("SELECT count(*) FROM attachments"), 0);

  // The right comes first: a cashier learns nothing about the record.
  input.refType = "invoice";
  // This input is wrong twice, with an unknown kind and the source "email" left from above, yet
  // the answer is about the right alone.
  EXPECT_EQ(refusal([&] { addAttachment(ctxFor(cashier), input); }).code(), "forbidden");
}

TEST_F(AttachmentsTest, ACashierNeedsAnApprovalAndEveryPhotoIsJournalled) {
  const auto refused = refusal([&] { addAttachment(ctxFor(cashier), photo("data:image/png;base64,AAAA")); });
  EXPECT_EQ(refused.code(), "forbidden");
  EXPECT_STREQ(refused.what(), "ليست لديك صلاحية لهذه العملية.");
  // A cashier approving does not count.
  EXPECT_EQ(refusal([&] { addAttachment(ctxFor(cashier, cashier), photo("data:image/png;base64,AAAA")); }).code(),
            "forbidden");

  auto input = photo("data:image/png;base64,AAAA", "e7");
  input.refType = "expense";
  input.note = "WhatsApp";
  input.source = "whatsapp";
  // The approval lets the cashier act, but the photo stays recorded under the cashier, as the
  // user_id check below shows.
  const auto first = addAttachment(ctxFor(cashier, manager), input);
  input.dataUrl = "data:image/jpeg;base64,BBBB";
  const auto second = addAttachment(ctxFor(manager), input);
  addAttachment(ctxFor(owner), photo("data:image/jpeg;base64,CCCC", "e7"));  // a cash move with the same id

  // The list filters on kind and id together, which keeps the third photo out. Both expected rows
  // carry the same fixed time, so their order cannot rest on the time alone.
  const auto listed = listAttachments(*db, "expense", "e7");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], first);
  EXPECT_EQ(listed[1]["id"], second);
  EXPECT_EQ(listed[0]["source"], "whatsapp");
  EXPECT_EQ(listed[0]["note"], "WhatsApp");
  EXPECT_EQ(listed[0]["user_id"], cashier.id);

  const auto entries = db->all("SELECT * FROM journal ORDER BY seq");
  // One entry for each stored photo; the two refused attempts left none.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["type"], "attachment");
  EXPECT_EQ(entries[0]["ref_id"], first);
  // "AAAA" is 4 characters, so 4 × 3 ÷ 4 = 3 bytes. The digest covers these three fields only, so
  // adding one to the journal payload changes it.
  const nlohmann::json payload = {{"refType", "expense"}, {"refId", "e7"}, {"bytes", 3}};
  EXPECT_EQ(entries[0]["digest"], store::sha256Hex(store::canonicalJson(payload)));
  EXPECT_TRUE(store::verifyJournal(*db).ok);
}

}  // namespace
}  // namespace qasirola::documents
