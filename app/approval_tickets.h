#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::app {

// What one approval covers: the guarded command, the permission and the reason the core computed
// for it (amounts included), and the command's very arguments, as a digest.
struct ApprovalScope {
  std::string cmd;
  std::string perm;
  std::string reason;
  std::string argsDigest;

  bool operator==(const ApprovalScope&) const = default;
};

// A manager's or owner's approval, given by PIN, waiting to be used by one guarded command.
struct ApprovalGrant {
  store::Actor approver;
  ApprovalScope scope;
};

// Tickets handed to the front end after an approval PIN was accepted. A ticket serves once, only
// the user who was signed in when it was issued, only the operation it was issued for, and only
// for VALIDITY. Lives on the shop thread.
class ApprovalTickets {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration VALIDITY = std::chrono::seconds(60);

  std::string issue(std::string userId, ApprovalGrant grant, Clock::time_point now = Clock::now());
  // The grant when the ticket fits; the ticket is used up by any attempt, fitting or not.
  std::optional<ApprovalGrant> redeem(std::string_view ticket, std::string_view userId, const ApprovalScope& scope,
                                      Clock::time_point now = Clock::now());
  // Signing in and locking forget every pending approval.
  void clear() { tickets_.clear(); }
  std::size_t pending() const { return tickets_.size(); }

 private:
  struct Ticket {
    std::string userId;
    ApprovalGrant grant;
    Clock::time_point expires;
  };
  std::map<std::string, Ticket, std::less<>> tickets_;
};

}  // namespace qasirola::app
