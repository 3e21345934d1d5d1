#pragma once

#include <stdexcept>
#include <string>

namespace qasirola::store {

// A refusal of a domain operation: `message` is the Arabic sentence shown to the user as is,
// `code` a short word the screens and the bridge can branch on.
class PosError : public std::runtime_error {
 public:
  explicit PosError(const std::string& message, std::string code = "invalid")
      : std::runtime_error(message), code_(std::move(code)) {}

  const std::string& code() const noexcept { return code_; }

 private:
  std::string code_;
};

}  // namespace qasirola::store
