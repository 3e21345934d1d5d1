/*
 * Builds a fixed two-line invoice in memory and renders it with the working copy of the settings,
 * so that a preview needs no stored document. renderSampleInvoice resolves the template, language
 * and terms, then passes the sample to renderDocumentHtml. The amounts are written out by hand and
 * nothing here recomputes them.
 */
#include "documents/sample_invoice.h"

#include "documents/document_html.h"
#include "store/settings.h"

namespace qasirola::documents {

Document sampleInvoice(std::string_view today, std::string terms) {
  Document invoice;
  invoice.type = "invoice";
  invoice.year = std::stoi(std::string(today.substr(0, 4)));
  invoice.number = 1;
  invoice.ref = "FAC-" + std::string(today.substr(0, 4)) + "-0001";
  invoice.status = "issued";
  invoice.customerName = "Société Atlas SARL";
  invoice.customerPhone = "0612345678";
  invoice.customerAddress = "Bd Hassan II, Agadir";
  invoice.customerIce = "001234567000089";
  invoice.issueDate = std::string(today);
  invoice.dueDate = std::string(today);
  // Sums of the two lines below, in centimes: 120000 + 120000 = 240000 with tax, 20000 + 20000 =
  // 40000 tax, leaving 200000. Change a line and these must change with it.
  invoice.subtotal = 200000;
  invoice.tax = 40000;
  invoice.total = 240000;
  invoice.pricesIncludeTax = true;
  invoice.terms = std::move(terms);
  invoice.source = "counter";
  DocumentLine article;
  article.position = 1;
  article.name = "Article exemple";
  article.description = "Description courte";
  article.unit = "u";
  // 2000 thousandths at 60000 make 120000, of which the included 20% tax is 20000.
  article.qtyMilli = 2000;
  article.unitPrice = 60000;
  article.taxRate = 2000;
  article.tax = 20000;
  article.total = 120000;
  DocumentLine service;
  service.position = 2;
  service.name = "Prestation";
  service.unit = "h";
  service.qtyMilli = 4000;
  service.unitPrice = 30000;
  service.taxRate = 2000;
  service.tax = 20000;
  service.total = 120000;
  invoice.lines = {article, service};
  return invoice;
}

std::string renderSampleInvoice(store::Database& db, const std::map<std::string, std::string>& workingCopy,
                                std::string_view today) {
  // A key in the working copy wins even when its value is blank; an absent key is read from the
  // database.
  const auto setting = [&](const std::string& key) {
    const auto found = workingCopy.find(key);
    return found != workingCopy.end() ? found->second : store::getSetting(db, key);
  };
  DocumentRenderOptions options;
  options.templateId = setting("doc_template");
  options.lang = setting("doc_language") == "ar" ? "ar" : "fr";
  options.settings = workingCopy;
  return renderDocumentHtml(db, sampleInvoice(today, setting("doc_terms")), options);
}

}  // namespace qasirola::documents
