#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qasirola::catalog {

// Largest decoded size of one photo kept in the shop (a proof, or a product's picture sent as a
// photo): every photo lives in the database, so in every save and backup.
inline constexpr std::int64_t MAX_PHOTO_BYTES = 450'000;

struct ImageData {
  std::string mime;    // "image/jpeg", "image/png" or "image/webp"
  std::string base64;  // the encoded bytes
  std::int64_t bytes = 0;  // their decoded size
};

// "data:" + one of the image types + ";base64," + one or more base64 characters, nothing else.
std::optional<ImageData> readImageDataUrl(std::string_view url);

}  // namespace qasirola::catalog
