/*
 * Finds embedded files by exact, case-sensitive path and unpacks them on request; the result is
 * not kept, so each call decompresses again.
 */
#include "host/embedded_files.h"

#include <brotli/decode.h>

#include <stdexcept>

namespace qasirola::host {

const EmbeddedFile* findEmbeddedFile(std::string_view path) {
  if (path == "/") path = "/index.html";
  for (const auto& file : embeddedFiles()) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

std::string decompress(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes produced, so a short result is
  // caught too.
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(file.compressedSize, file.compressed, &size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) {
    throw std::runtime_error("embedded file does not decompress: " + std::string(file.path));
  }
  return out;
}

}  // namespace qasirola::host
