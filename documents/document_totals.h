#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qasirola::documents {

// One line as the editor or a caller sends it. The numbers are kept as sent and judged when the
// line's amounts are computed, so each refusal names the line.
struct DocumentLineInput {
  std::string productId{};
  std::string name{};
  std::string description{};
  std::string unit{};
  nlohmann::json qty = nullptr;         // decimal text ("1,5", "0.0004") or a number
  nlohmann::json unitPrice = nullptr;   // whole centimes, 0 or more
  nlohmann::json discountBp = nullptr;  // whole basis points, kept within 0..10000; absent is 0
  nlohmann::json taxRate = nullptr;     // whole basis points, 0..10000 (negative is 0); absent is 0
};

// The amounts of one line, in centimes; rates in basis points as applied.
struct LineAmounts {
  int position = 0;
  std::int64_t qtyMilli = 0;
  std::int64_t unitPrice = 0;
  std::int64_t discountBp = 0;
  std::int64_t taxRate = 0;
  std::int64_t gross = 0;
  std::int64_t discount = 0;
  std::int64_t net = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;  // net when prices include tax, else net + tax
};

struct DocumentTotals {
  std::vector<LineAmounts> lines;
  std::int64_t discount = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
  std::int64_t subtotal = 0;  // total − tax
  bool pricesIncludeTax = true;
};

// Most lines one document holds.
inline constexpr std::size_t DOCUMENT_LINES_MAX = 1000;

// Reads the line's numbers exactly and computes its amounts; an unreadable or out-of-range number
// is refused with a message naming the line (`name`, trimmed by the caller).
LineAmounts lineAmounts(const DocumentLineInput& line, const std::string& name, int position, bool pricesIncludeTax);

// The document's sums over computed lines; refused when they leave the money range.
DocumentTotals sumLines(std::vector<LineAmounts> lines, bool pricesIncludeTax);

// The live totals of the editor: lines with a blank name are skipped (they show "—"), every other
// line is judged as a save would judge it. Positions are the lines' places in `lines`, from 1.
DocumentTotals computeDocumentTotals(const std::vector<DocumentLineInput>& lines, bool pricesIncludeTax);

}  // namespace qasirola::documents
