/*
 * Supplies the ordering text that listCustomers joins into its query, where a bound parameter
 * could not do the job.
 */
#include "accounts/list_order.h"

namespace qasirola::accounts {

std::string_view partyListOrder(std::string_view sort) {
  if (sort == "recent") return "created_at DESC, rowid DESC";
  if (sort == "old") return "created_at ASC, rowid ASC";
  if (sort == "name") return "name COLLATE NOCASE";
  return "balance DESC, name COLLATE NOCASE";
}

}  // namespace qasirola::accounts
