#pragma once

#include <exception>
#include <string>

namespace qasirola::store {

// The text of a caught failure, for a log line or a status field.
inline std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace qasirola::store
