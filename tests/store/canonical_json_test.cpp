#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "store/canonical_json.h"

namespace qasirola::store {
namespace {

using nlohmann::json;

// A lone surrogate is held as its three-byte (WTF-8) form, as a JavaScript string would carry it.
std::string wtf8Surrogate(unsigned unit) {
  // Plain three-byte UTF-8 encoding, without the usual ban on surrogates: 0xD83D becomes ED A0 BD.
  return {static_cast<char>(0xE0 | (unit >> 12)), static_cast<char>(0x80 | ((unit >> 6) & 0x3F)),
          static_cast<char>(0x80 | (unit & 0x3F))};
}

// The JSON parser refuses lone surrogate escapes, so they are swapped for a private-use marker
// before parsing and turned into their three-byte form afterwards.
constexpr std::string_view kLoneMarker = "\xEF\xA3\xBF";  // U+F8FF

unsigned hexUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return 0;
  return static_cast<unsigned>(std::stoul(std::string(text.substr(at + 2, 4)), nullptr, 16));
}

// Works through nested arrays and objects. Keys cannot be changed in place, so an object is
// rebuilt with its restored keys.
void restoreLoneSurrogates(json& value) {
  if (value.is_string()) {
    std::string s = value.get<std::string>();
    for (std::size_t at; (at = s.find(kLoneMarker)) != std::string::npos;) {
      // Replaces seven bytes, the marker and four hex digits, with three. These never contain the
      // marker, so the search ends. Input must not contain U+F8FF itself.
      s.replace(at, kLoneMarker.size() + 4, wtf8Surrogate(std::stoul(s.substr(at + kLoneMarker.size(), 4), nullptr, 16)));
    }
    value = s;
  } else if (value.is_array()) {
    for (auto& element : value) restoreLoneSurrogates(element);
  } else if (value.is_object()) {
    json rebuilt = json::object();
    for (auto& [key, field] : value.items()) {
      json k = key;
      restoreLoneSurrogates(k);
      restoreLoneSurrogates(field);
      rebuilt[k.get<std::string>()] = field;
    }
    value = rebuilt;
  }
}

json parseAllowingLoneSurrogates(std::string_view text) {
  std::string patched;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      patched.push_back(text[i]);
      continue;
    }
    const unsigned unit = hexUnit(text, i);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high) {
      const unsigned next = hexUnit(text, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        patched.append(text.substr(i, 12));
        // A proper pair is 12 characters long; the loop's own step adds the last one.
        i += 11;
        continue;
      }
    }
    if (high || low) {
      patched.append(kLoneMarker);
      patched.append(text.substr(i + 2, 4));
      i += 5;
      continue;
    }
    // Taking both characters keeps an escaped backslash followed by "ud83d" from being read as a
    // surrogate escape.
    patched.append(text.substr(i, 2));  // any other escape, kept whole
    ++i;
  }
  json value = json::parse(patched);
  restoreLoneSurrogates(value);
  return value;
}

TEST(CanonicalJson, MatchesTheSharedVectors) {
  std::ifstream file(QASIROLA_VECTORS_DIR "/canonical_json.json");
  ASSERT_TRUE(file) << "missing tests/vectors/canonical_json.json";
  const json doc = json::parse(file);
  // With an empty list the loop would check nothing and the test would pass.
  ASSERT_FALSE(doc["cases"].empty());
  for (const auto& c : doc["cases"]) {
    const std::string input = c["input"];
    EXPECT_EQ(canonicalJson(parseAllowingLoneSurrogates(input)), c["expected"].get<std::string>()) << c["name"];
  }
}

TEST(CanonicalJson, WritesIntegersOfEveryWidthExactly) {
  EXPECT_EQ(canonicalJson(json(std::numeric_limits<std::int64_t>::max())), "9223372036854775807");
  EXPECT_EQ(canonicalJson(json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(canonicalJson(json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  // This is 2^53 + 1, which a double would round to 9007199254740992.
  EXPECT_EQ(canonicalJson(json(9007199254740993)), "9007199254740993");
  EXPECT_EQ(canonicalJson(json(-0.0)), "0");
  EXPECT_EQ(canonicalJson(json(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(canonicalJson(json(-std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(canonicalJson(json(-1e-7)), "-1e-7");
  EXPECT_EQ(canonicalJson(json(-123.456)), "-123.456");
}

TEST(CanonicalJson, ReadsTextBytesAsAJavaScriptStringWouldHoldThem) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The literals are split before "b" because it would otherwise be read as part of the hex
  // escape. In the last case each of the two bad bytes gets its own U+FFFD.
  const Case cases[] = {
      // separate three-byte surrogates that form a pair are one character
      {wtf8Surrogate(0xD83D) + wtf8Surrogate(0xDE00), "\"\xF0\x9F\x98\x80\""},
      {"a" + wtf8Surrogate(0xDBFF), "\"a\\udbff\""},
      // bytes that are not UTF-8 were replaced by U+FFFD when the text was read
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalJson(json(c.text)), c.expected);
}

// Texts are written in runs of several bytes at a time: a character to escape, or one that is not
// ASCII, is found wherever it stands in the run, in texts as long as ids and names.
TEST(CanonicalJson, EscapesACharacterWhereverItStandsInALongText) {
  const std::string plain = "0123456789abcdefghijklmnopqrstu";
  for (const std::string odd : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", " ", "~", "\xC3\xA9", "\xD8\xB4",
                                "\xE2\x80\xA8", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + odd + plain.substr(at);
      // The library writes these texts as JavaScript's JSON.stringify does.
      EXPECT_EQ(canonicalJson(json(text)), json(text).dump()) << at;
    }
  }
  const std::string stray = plain.substr(0, 9) + "\xFF" + plain.substr(9);
  EXPECT_EQ(canonicalJson(json(stray)), "\"" + plain.substr(0, 9) + "\xEF\xBF\xBD" + plain.substr(9) + "\"");
}

TEST(CanonicalJson, RefusesBinaryData) {
  EXPECT_THROW(canonicalJson(json::binary({1, 2, 3})), std::invalid_argument);
}

}  // namespace
}  // namespace qasirola::store
