#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qasirola::host {

// One file of the built front end, compiled into the program compressed with Brotli.
struct EmbeddedFile {
  std::string_view path;         // "/index.html", "/assets/app-1a2b.js" …
  std::string_view contentType;  // chosen from the extension when the program was built
  const unsigned char* compressed;
  std::size_t compressedSize;
  std::size_t size;  // once decompressed
};

// Every embedded file (generated at build time from ui/dist, or a placeholder page without it).
std::span<const EmbeddedFile> embeddedFiles();
// The file served at `path` ("/" is "/index.html"); nullptr when there is none.
const EmbeddedFile* findEmbeddedFile(std::string_view path);
// The file's bytes; std::runtime_error when they do not decompress to the recorded size.
std::string decompress(const EmbeddedFile& file);

}  // namespace qasirola::host
