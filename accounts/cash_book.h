#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/context.h"

namespace qasirola::accounts {

// A period [from, to) of UTC timestamps and the optional filters of the book; an empty filter text
// is no filter.
struct CashBookQuery {
  std::string from;
  std::string to;
  std::optional<std::string> kind = std::nullopt;
  std::optional<std::string> category = std::nullopt;
  std::optional<std::string> source = std::nullopt;
  std::optional<std::string> search = std::nullopt;
};

// One cash event of a session. Only cash moves and expenses carry refType/refId, corrections and
// proofs.
struct CashBookEntry {
  std::string key;
  std::string at;
  std::string kind;  // opening, sale, refund, collection, in, out, expense, closing
  std::int64_t sessionNumber = 0;
  std::string ref;
  std::string label;
  std::string category;
  std::string source = "counter";
  std::string user;
  std::int64_t cashIn = 0;
  std::int64_t cashOut = 0;
  std::int64_t balance = 0;  // the drawer after this entry, counted from the session's opening
  std::string refType;
  std::string refId;
  std::string reversalOf;
  bool reversed = false;
  std::int64_t attachments = 0;
};

struct CashBookTotals {
  std::int64_t cashIn = 0;  // opening floats never count here
  std::int64_t cashOut = 0;
  std::int64_t net = 0;
  std::int64_t count = 0;
};

struct CashBook {
  std::vector<CashBookEntry> entries;
  CashBookTotals totals;
  std::vector<std::string> categories;  // of every entry of the selected sessions, before filtering
};

inline constexpr std::string_view CASH_BOOK_KINDS[] = {"opening", "sale", "refund",  "collection",
                                                       "in",      "out",  "expense", "closing"};

// "افتتاح الصندوق", "بيع" …; the kind itself when unknown.
std::string cashBookKindLabel(std::string_view kind);

// Requires `cash_book`. The cash events of every session overlapping the period, each session's
// running balance computed over its whole life before the period and the filters apply.
CashBook cashBook(const store::DomainContext& ctx, const CashBookQuery& query);

nlohmann::json toJson(const CashBookEntry& entry);
nlohmann::json toJson(const CashBook& book);

}  // namespace qasirola::accounts
