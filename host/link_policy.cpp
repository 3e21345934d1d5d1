#include "host/link_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qasirola::host {
namespace {

std::string schemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

LinkAction classifyLink(std::string_view uri, bool newWindow) {
  const auto scheme = schemeOf(uri);
  // Tested before newWindow, so a web link asking for a new window still opens outside, while a
  // blob: link doing so is refused.
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel") return LinkAction::OpenOutside;
  if (newWindow) return LinkAction::Refuse;
  if (scheme == "app" || scheme == "about" || scheme == "blob") return LinkAction::Stay;
  return LinkAction::Refuse;
}

}  // namespace qasirola::host
