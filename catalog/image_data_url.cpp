/*
 * Matches an image data URL piece by piece and splits it into type and base64 text, without
 * decoding the data.
 */
#include "catalog/image_data_url.h"

#include <array>

namespace qasirola::catalog {
namespace {

constexpr std::array<std::string_view, 3> IMAGE_TYPES{"image/jpeg", "image/png", "image/webp"};

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

}  // namespace

std::optional<ImageData> readImageDataUrl(std::string_view url) {
  constexpr std::string_view prefix = "data:";
  constexpr std::string_view marker = ";base64,";
  if (!url.starts_with(prefix)) return std::nullopt;
  url.remove_prefix(prefix.size());
  for (const auto type : IMAGE_TYPES) {
    // The marker must follow the type directly, so a URL with another parameter between them is
    // refused.
    if (!url.starts_with(type) || !url.substr(type.size()).starts_with(marker)) continue;
    const auto data = url.substr(type.size() + marker.size());
    if (data.empty()) return std::nullopt;
    for (const char c : data) {
      if (!isBase64Character(c)) return std::nullopt;
    }
    // Four base64 characters carry three bytes, so the size comes from the text length: 8
    // characters count as 6.
    return ImageData{std::string(type), std::string(data), static_cast<std::int64_t>(data.size() * 3 / 4)};
  }
  return std::nullopt;
}

}  // namespace qasirola::catalog
