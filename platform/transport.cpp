#include "platform/transport.h"

namespace qasirola::platform {

std::string endpointRoot(std::string_view baseUrl) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
  return std::string(baseUrl) + std::string(API_ROOT);
}

}  // namespace qasirola::platform
