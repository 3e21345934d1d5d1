#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qasirola::store {

class Database;

// One journal entry named by its sequence number and the start of its hash, short enough to print
// on paper. Whoever later deletes the journal's newest entries cannot make the printed anchor
// disappear: a backup can be checked against it.
struct JournalAnchor {
  std::int64_t seq = 0;
  std::string hash;  // lower-case hex, ANCHOR_HASH_DIGITS long when printed, up to 64 when typed
};

inline constexpr std::size_t ANCHOR_HASH_DIGITS = 16;

// "SEQ:HASH" with the hash cut to ANCHOR_HASH_DIGITS.
std::string anchorText(const JournalAnchor& anchor);
// A positive decimal SEQ, a colon and 16 to 64 hex digits (any case); none for anything else.
std::optional<JournalAnchor> parseAnchor(std::string_view text);
// The newest entry of `type` about `refId`, as an anchor; none when there is no such entry.
std::optional<JournalAnchor> anchorOfEntry(Database& db, std::string_view type, std::string_view refId);

enum class AnchorOutcome {
  Holds,           // the entry is there with that hash and nothing after it is known to be missing
  HashDiffers,     // the entry is there with another hash
  EntryMissing,    // newer entries exist, the anchored one does not
  EntriesDeleted,  // the newest entry is older than the anchor
  TailDeleted,     // the anchor holds, but numbers after the newest entry were given out
};

struct AnchorCheck {
  AnchorOutcome outcome = AnchorOutcome::Holds;
  std::int64_t newestSeq = 0;     // 0 for an empty journal
  std::int64_t lastIssuedSeq = 0;  // the highest number the journal ever gave out
  std::int64_t entriesAfter = 0;   // entries newer than the anchor
  std::string hashAtSeq;           // the file's hash of the anchored entry, when present
};

AnchorCheck checkAnchor(Database& db, const JournalAnchor& anchor);

}  // namespace qasirola::store
