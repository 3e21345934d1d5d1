#pragma once

#include <cstddef>
#include <string_view>

namespace qasirola::catalog {

// Longest texts a user or a caller may store, counted in characters (not bytes). Everything stored
// lives in the in-memory database and in every save of the vault.
inline constexpr std::size_t NAME_MAX_CHARS = 120;  // products, variants, categories, customers, expense categories
inline constexpr std::size_t NOTE_MAX_CHARS = 500;  // notes and reasons
inline constexpr std::size_t CODE_MAX_CHARS = 64;   // barcodes, SKUs, units, phones
inline constexpr std::size_t LINK_MAX_CHARS = 2048;  // a product's picture reference

inline constexpr std::string_view NAME_TOO_LONG = "الاسم طويل جداً (120 حرفاً على الأكثر).";
inline constexpr std::string_view NOTE_TOO_LONG = "النص طويل جداً (500 حرف على الأكثر).";
inline constexpr std::string_view CODE_TOO_LONG = "الرمز طويل جداً (64 حرفاً على الأكثر).";
inline constexpr std::string_view LINK_TOO_LONG = "رابط الصورة طويل جداً.";

// Characters of a UTF-8 text (bytes that do not continue a character).
std::size_t characterCount(std::string_view text);
// The first `max` characters of a UTF-8 text; multi-byte characters stay whole.
std::string_view cutText(std::string_view text, std::size_t max);
// Refuses, with `message`, a text longer than `max` characters.
void requireLength(std::string_view text, std::size_t max, std::string_view message);

}  // namespace qasirola::catalog
