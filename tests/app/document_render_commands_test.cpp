/*
 * Renders a stored quote and a sample invoice to HTML through the shop's commands and looks for
 * telltale substrings in the result. The fixture creates the quote as owner and locks the till
 * again, so a test starts signed out and picks its own role. Successful calls are unwrapped to the
 * HTML text; refused ones are reduced to their error object and compared by code or message.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "store/clock.h"

namespace qasirola::app::testing {
namespace {

using ::testing::HasSubstr;

// A stored quote "DEV-…" in the classic template, made by the owner.
class DocumentRenderCommandsTest : public AppTest {
 protected:
  // The order matters: the shop is opened first, the quote is made while the owner is signed in,
  // and the closing lock lets a test begin with the signed-out refusal.
  void SetUp() override {
    open();
    signIn(OWNER_PIN);
    const Json line = {{"name", "Article"}, {"qty", "2"}, {"unitPrice", 60000}, {"taxRate", 2000}};
    quoteId_ = ok("createDocument", {{"input",
                                      {{"type", "quote"},
                                       {"customerName", "Société Atlas"},
                                       {"template", "classic"},
                                       {"lines", Json::array({line})}}}})["id"]
                   .get<std::string>();
    ok("lock");
  }
  std::string quoteId_;

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value.
  Json refused(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << args.dump() << " " << reply.dump();
    return reply["error"];
  }
};

TEST_F(DocumentRenderCommandsTest, RendersAStoredDocumentWithTheChosenTemplateAndLanguage) {
  // Has to run before the sign-in below, while the lock from SetUp still holds.
  EXPECT_EQ(refused("renderDocumentHtml", {{"documentId", quoteId_}})["message"], "سجّل الدخول أولاً.");
  signIn(CASHIER_PIN);
  // Without a template or language in the call, the quote's stored "classic" applies and the page
  // comes out in French.
  const auto own = ok("renderDocumentHtml", {{"documentId", quoteId_}}).get<std::string>();
  EXPECT_THAT(own, HasSubstr("<body class=\"t-classic\">"));
  EXPECT_THAT(own, HasSubstr("<html lang=\"fr\" dir=\"ltr\">"));
  EXPECT_THAT(own, HasSubstr("<h1 class=\"doc-title\">DEVIS</h1>"));
  // Both choices override the stored quote for this call, and Arabic also turns the page direction
  // to rtl.
  const auto chosen =
      ok("renderDocumentHtml", {{"documentId", quoteId_}, {"template", "elegant"}, {"lang", "ar"}}).get<std::string>();
  EXPECT_THAT(chosen, HasSubstr("<body class=\"t-elegant\">"));
  EXPECT_THAT(chosen, HasSubstr("<html lang=\"ar\" dir=\"rtl\">"));
  // The screens' "default" choices send empty texts.
  EXPECT_THAT(ok("renderDocumentHtml", {{"documentId", quoteId_}, {"template", ""}, {"lang", ""}}).get<std::string>(),
              HasSubstr("t-classic"));

  // A well-formed id that matches nothing gets its own message, unlike the malformed arguments
  // below.
  EXPECT_EQ(refused("renderDocumentHtml", {{"documentId", "nope"}})["message"], "الوثيقة غير موجودة.");
  // In turn: no id, an id that is no text, an unknown template, a template that is no text, an
  // unsupported language.
  const std::vector<Json> faulty = {
      Json::object(),
      {{"documentId", 7}},
      {{"documentId", quoteId_}, {"template", "fancy"}},
      {{"documentId", quoteId_}, {"template", 1}},
      {{"documentId", quoteId_}, {"lang", "en"}},
  };
  for (const auto& args : faulty) EXPECT_EQ(refused("renderDocumentHtml", args)["code"], "invalid_args") << args.dump();
}

TEST_F(DocumentRenderCommandsTest, SampleInvoiceTakesTheWorkingCopyForOwnersOnly) {
  // The arguments are acceptable, so the refusal comes from the manager's role.
  signIn(MANAGER_PIN);
  EXPECT_EQ(refused("renderSampleInvoice", {{"settings", Json::object()}})["code"], "forbidden");
  ok("lock");
  signIn(OWNER_PIN);
  const auto html = ok("renderSampleInvoice", {{"settings",
                                                {{"store_name", "Atlas <&>"},
                                                 {"doc_template", "elegant"},
                                                 {"doc_language", "ar"},
                                                 {"doc_terms", "Net 30"},
                                                 {"not_a_setting", "<script>"}}}})
                        .get<std::string>();
  // The shop name is escaped: "<&>" has to arrive as "&lt;&amp;&gt;".
  EXPECT_THAT(html, HasSubstr("Atlas &lt;&amp;&gt;"));
  EXPECT_THAT(html, HasSubstr("<body class=\"t-elegant\">"));
  EXPECT_THAT(html, HasSubstr("lang=\"ar\""));
  EXPECT_THAT(html, HasSubstr("<bdi>Net 30</bdi>"));
  // The sample's number carries the current year, so the expected title is built from the clock.
  EXPECT_THAT(html, HasSubstr("<title>FAC-" + store::nowIso().substr(0, 4) + "-0001 — Atlas"));
  // The stored shop name when the copy leaves it out.
  EXPECT_THAT(ok("renderSampleInvoice", {{"settings", Json::object()}}).get<std::string>(), HasSubstr("محل الأمانة"));

  // An empty settings object is accepted above, but a missing one, a text in its place, and a
  // number or null as a value are refused.
  for (const auto& args : std::vector<Json>{Json::object(),
                                            {{"settings", "x"}},
                                            {{"settings", {{"store_name", 5}}}},
                                            {{"settings", {{"doc_color", nullptr}}}}}) {
    EXPECT_EQ(refused("renderSampleInvoice", args)["code"], "invalid_args") << args.dump();
  }
}

}  // namespace
}  // namespace qasirola::app::testing
