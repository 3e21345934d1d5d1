/*
 * Turns a journal entry into a short printable anchor, reads such an anchor back from typed text,
 * and compares it with the journal in a database. The comparison first asks whether the journal
 * still reaches the anchor's number, then whether the entry is there, then whether its hash begins
 * with the anchor's digits.
 */
#include "store/journal_anchor.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "store/database.h"

namespace qasirola::store {

std::string anchorText(const JournalAnchor& anchor) {
  return std::to_string(anchor.seq) + ":" + anchor.hash.substr(0, ANCHOR_HASH_DIGITS);
}

std::optional<JournalAnchor> parseAnchor(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto seqText = text.substr(0, colon);
  const auto hashText = text.substr(colon + 1);
  // Digits only, since from_chars alone would accept a minus sign.
  if (seqText.empty() || !std::all_of(seqText.begin(), seqText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  JournalAnchor anchor;
  const auto [end, error] = std::from_chars(seqText.data(), seqText.data() + seqText.size(), anchor.seq);
  // A number too large for 64 bits comes back as an error, and 0 is refused because anchors start
  // at 1.
  if (error != std::errc() || end != seqText.data() + seqText.size() || anchor.seq < 1) return std::nullopt;
  if (hashText.size() < ANCHOR_HASH_DIGITS || hashText.size() > 64 ||
      !std::all_of(hashText.begin(), hashText.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  anchor.hash.reserve(hashText.size());
  // Lowered so that digits typed in capitals still match in checkAnchor, whose prefix test is
  // case-sensitive.
  for (const char c : hashText) anchor.hash += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return anchor;
}

std::optional<JournalAnchor> anchorOfEntry(Database& db, std::string_view type, std::string_view refId) {
  // Newest first: the entry looked for is nearly always among the last ones, and the scan stops there.
  const auto row = db.get("SELECT seq, hash FROM journal WHERE type = ? AND ref_id = ? ORDER BY seq DESC LIMIT 1",
                          Params::array({std::string(type), std::string(refId)}));
  if (!row || !(*row)["hash"].is_string()) return std::nullopt;
  return JournalAnchor{(*row)["seq"].get<std::int64_t>(), (*row)["hash"].get<std::string>().substr(0, ANCHOR_HASH_DIGITS)};
}

AnchorCheck checkAnchor(Database& db, const JournalAnchor& anchor) {
  AnchorCheck check;
  check.newestSeq = integerOrZero(db.value("SELECT MAX(seq) FROM journal"));
  // The journal's numbers come from AUTOINCREMENT, which remembers the highest one ever given out:
  // rows deleted from the end leave that number behind unless it was edited too.
  const auto issued = db.value("SELECT seq FROM sqlite_sequence WHERE name = 'journal'");
  // The larger of the two, so a missing or lowered counter row cannot put this below the newest
  // entry.
  check.lastIssuedSeq = std::max(check.newestSeq, integerOrZero(issued));
  check.entriesAfter =
      integerOrZero(db.value("SELECT COUNT(*) FROM journal WHERE seq > ?", Params::array({anchor.seq})));

  // An anchor at 12 with newest entry 10 ends here; a gap at 12 with newest entry 15 ends as
  // EntryMissing below.
  if (check.newestSeq < anchor.seq) {
    check.outcome = AnchorOutcome::EntriesDeleted;
    return check;
  }
  const auto hash = db.value("SELECT hash FROM journal WHERE seq = ?", Params::array({anchor.seq}));
  if (!hash.is_string()) {
    check.outcome = AnchorOutcome::EntryMissing;
    return check;
  }
  check.hashAtSeq = hash.get<std::string>();
  // A prefix test, because the anchor may hold 16 digits of a 64-digit hash. A differing hash
  // takes precedence over a deleted tail: newest 40 with 42 issued gives TailDeleted only when the
  // prefix matches.
  if (!check.hashAtSeq.starts_with(anchor.hash)) {
    check.outcome = AnchorOutcome::HashDiffers;
  } else if (check.lastIssuedSeq > check.newestSeq) {
    check.outcome = AnchorOutcome::TailDeleted;
  }
  return check;
}

}  // namespace qasirola::store
