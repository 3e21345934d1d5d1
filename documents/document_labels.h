#pragma once

#include <string_view>

namespace qasirola::documents {

// The printed words of a quote or an invoice in one language.
struct DocumentLabels {
  std::string_view quote, invoice, number, date, due, valid, client;
  std::string_view designation, qty, unitPrice, discount, vat, amount;
  std::string_view totalHt, totalVat, totalTtc, discountTotal, base, rate;
  std::string_view wordsQuote, wordsInvoice, notes, terms, stamp, paid, cancelled;
  std::string_view tel, phone, ice, bank, rib;
};

// "ar" gives the Arabic labels, anything else the French ones.
const DocumentLabels& documentLabels(std::string_view lang);

}  // namespace qasirola::documents
