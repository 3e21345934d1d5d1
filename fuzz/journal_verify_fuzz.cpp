// The journal check over rows as a damaged or altered file could hold them. The input is lines of
// tab-separated fields:
//   J seq at type ref_id user_id digest prev_hash hash   a journal row
//   S id number created_at user_id subtotal total         a sale, for the rows that name one
// A journal field "*" stands for the right value (the chain's previous hash, the row's hash, a
// sale's digest), "~" for NULL, "i:<n>" for an integer and "b:<text>" for a BLOB; an empty seq
// lets SQLite number the row. Rows are written in a transaction that is rolled back after the check.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "store/canonical_json.h"
#include "store/database.h"
#include "store/journal.h"

using namespace qasirola::store;
using qasirola::fuzz::require;

namespace {

struct RolledBack {};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

Value fieldValue(std::string_view field) {
  if (field == "~") return nullptr;
  if (field.starts_with("i:")) {
    try {
      return std::stoll(std::string(field.substr(2)));
    } catch (const std::exception&) {
      return std::string(field);
    }
  }
  if (field.starts_with("b:")) return Value::binary(std::vector<std::uint8_t>(field.begin() + 2, field.end()));
  return std::string(field);
}

// The text a stored value stands for in the hash, as the check reads it.
std::string hashedText(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null() || value.is_binary()) return {};
  return canonicalJson(value);
}

class Rows {
 public:
  explicit Rows(Database& db) : db_(db) {}

  void sale(const std::vector<std::string_view>& f) {
    if (f.size() < 7) return;
    try {
      db_.run("INSERT INTO sales (id, number, created_at, user_id, subtotal, total) VALUES (?, ?, ?, ?, ?, ?)",
              Params::array({fieldValue(f[1]), fieldValue(f[2]), fieldValue(f[3]), fieldValue(f[4]),
                             fieldValue(f[5]), fieldValue(f[6])}));
    } catch (const std::exception&) {
      // Refused by the schema, as it would be in the program.
    }
  }

  void journal(const std::vector<std::string_view>& f) {
    if (f.size() < 9) return;
    Value seq = f[1].empty() ? Value(nullptr) : fieldValue(f[1]);
    Value at = fieldValue(f[2]), type = fieldValue(f[3]), ref = fieldValue(f[4]), user = fieldValue(f[5]);
    Value digest = fieldValue(f[6]);
    if (f[6] == "*") {
      const auto record = ref.is_string() ? saleDigestRecord(db_, ref.get<std::string>()) : std::nullopt;
      digest = std::string("*");
      try {
        if (record) digest = sha256Hex(canonicalJson(*record));
      } catch (const std::invalid_argument&) {
        // A sale holding binary data has no digest text: its entry keeps "*".
      }
    }
    Value prev = f[7] == "*" ? Value(lastHash_) : fieldValue(f[7]);
    Value hash = fieldValue(f[8]);
    if (f[8] == "*") {
      hash = sha256Hex(hashedText(prev) + "|" + hashedText(at) + "|" + hashedText(type) + "|" + hashedText(ref) +
                       "|" + hashedText(user) + "|" + hashedText(digest));
    }
    honest_ = honest_ && f[1].empty() && f[7] == "*" && f[8] == "*" && f[6] != "*" && at.is_string() &&
              type.is_string() && type != "sale" && !ref.is_binary() && !user.is_binary() && digest.is_string();
    try {
      db_.run("INSERT INTO journal (seq, at, type, ref_id, user_id, digest, prev_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              Params::array({seq, at, type, ref, user, digest, prev, hash}));
      if (hash.is_string()) lastHash_ = hash.get<std::string>();
      ++written_;
    } catch (const std::exception&) {
      honest_ = false;
    }
  }

  // True when every journal row was written in order with the right chain and hashes.
  bool honest() const { return honest_; }
  std::int64_t written() const { return written_; }

 private:
  Database& db_;
  std::string lastHash_{GENESIS_HASH};
  bool honest_ = true;
  std::int64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<Database> db = Database::create();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    db->tx([&] {
      Rows rows(*db);
      for (const auto line : split(text, '\n')) {
        const auto fields = split(line, '\t');
        if (fields[0] == "J") rows.journal(fields);
        if (fields[0] == "S") rows.sale(fields);
      }
      const auto result = verifyJournal(*db);
      require(result.entries == rows.written(), "every row is counted");
      require(result.ok == !result.brokenAt.has_value(), "a broken journal names where");
      require(result.ok == result.reason.empty(), "a broken journal says why");
      if (rows.honest()) require(result.ok, "a journal written in order with the right hashes verifies");
      throw RolledBack{};
    });
  } catch (const RolledBack&) {
  }
  return 0;
}
