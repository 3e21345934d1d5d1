/*
 * Keeps pending approvals in memory under a random hex key: issue stores the grant and returns the
 * key, and redeem removes the entry before judging it, so a failed attempt cannot be repeated.
 */
#include "app/approval_tickets.h"

#include <array>
#include <cstdint>

#include "store/crypto.h"
#include "store/text.h"

namespace qasirola::app {
namespace {

std::string randomHex() { return store::toHex(store::crypto::randomArray<16>()); }

}  // namespace

std::string ApprovalTickets::issue(std::string userId, ApprovalGrant grant, Clock::time_point now) {
  // Expired tickets are swept only here, so pending() may still count some until the next issue.
  std::erase_if(tickets_, [now](const auto& entry) { return entry.second.expires <= now; });
  auto ticket = randomHex();
  tickets_.insert_or_assign(ticket, Ticket{std::move(userId), std::move(grant), now + VALIDITY});
  return ticket;
}

std::optional<ApprovalGrant> ApprovalTickets::redeem(std::string_view ticket, std::string_view userId,
                                                     const ApprovalScope& scope, Clock::time_point now) {
  const auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return std::nullopt;
  auto entry = std::move(found->second);
  tickets_.erase(found);
  // An expiry equal to `now` is already past: a ticket issued at second 0 still fits at 59 and
  // fails at 60.
  if (entry.expires <= now || entry.userId != userId || !(entry.grant.scope == scope)) return std::nullopt;
  return std::move(entry.grant);
}

}  // namespace qasirola::app
