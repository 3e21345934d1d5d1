#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qasirola::documents {

// One line of a quote or an invoice as stored; amounts in centimes, rates in basis points.
struct DocumentLine {
  std::string id;
  int position = 0;
  std::string productId;  // empty when the line is free text
  std::string name;
  std::string description;
  std::string unit;
  std::int64_t qtyMilli = 0;  // quantity × 1000
  std::int64_t unitPrice = 0;
  std::int64_t discountBp = 0;
  std::int64_t taxRate = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
};

// A quote or an invoice as stored, with its lines in position order. Optional texts are empty when
// absent.
struct Document {
  std::string id;
  std::string type;  // "quote" or "invoice"
  int year = 0;
  int number = 0;
  std::string ref;
  std::string status;
  std::string customerId;
  std::string customerName;
  std::string customerPhone;
  std::string customerAddress;
  std::string customerIce;
  std::string issueDate;  // yyyy-mm-dd
  std::string dueDate;
  std::int64_t subtotal = 0;
  std::int64_t discount = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
  std::int64_t paid = 0;
  bool pricesIncludeTax = true;
  std::string notes;
  std::string terms;
  std::string templateId;  // "modern", "classic", "elegant", or empty for the shop's default
  std::string sourceDocId;
  std::string saleId;
  std::string source;  // "counter" or "whatsapp"
  std::string userId;
  std::string createdAt;
  std::string updatedAt;
  std::vector<DocumentLine> lines;
};

}  // namespace qasirola::documents
