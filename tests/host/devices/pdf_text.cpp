/*
 * Searches the streams of a PDF held in memory for a text map that names a wanted character. It
 * cuts out what lies between the stream keywords, without reading the document's objects, and
 * tests each piece both as it stands and inflated. The first match ends the search.
 */
#include "host/devices/pdf_text.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace qasirola::host::testing {
namespace {

std::string inflated(std::string_view data) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::vector<char> chunk(64 * 1024);
  int status = Z_OK;
  // Ends at the end of the data or at any error, such as input that is cut short or not
  // compressed. What came out before is kept.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk.data(), chunk.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return out;
}

std::string lower(std::string text) {
  // Taken as unsigned char, because tolower is undefined for most negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A text map lists "<glyph> <utf16>" pairs (and ranges); a character appears as "<0634>".
bool mapsTo(const std::string& stream, std::initializer_list<std::string_view> wanted) {
  const auto text = lower(stream);
  if (text.find("begincmap") == std::string::npos) return false;
  return std::any_of(wanted.begin(), wanted.end(), [&](std::string_view code) {
    return text.find("<" + lower(std::string(code)) + ">") != std::string::npos;
  });
}

}  // namespace

bool pdfMapsToUnicode(const std::string& pdf, std::initializer_list<std::string_view> wanted) {
  std::size_t at = 0;
  while ((at = pdf.find("stream", at)) != std::string::npos) {
    // The word also sits inside "endstream", which opens nothing.
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
      at += 6;
      continue;
    }
    std::size_t begin = at + 6;
    if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
    if (begin < pdf.size() && pdf[begin] == '\n') ++begin;
    const auto end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    const std::string_view body(pdf.data() + begin, end - begin);
    if (mapsTo(std::string(body), wanted) || mapsTo(inflated(body), wanted)) return true;
    // Goes on behind "endstream", which is nine characters long.
    at = end + 9;
  }
  return false;
}

}  // namespace qasirola::host::testing
