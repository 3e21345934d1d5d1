#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qasirola::catalog {

// Exact reading of decimal texts into scaled integers. Amounts, rates and quantities are never passed
// through binary floating point: "1,005" must give 101 centimes, which 1.005 * 100 in a double does not.

// Reads a whole text of the form [+-]digits[.digits] (".5" and "5." included) and returns
// value × 10^scale rounded half up (towards plus infinity). nullopt when the text is anything else
// or the result does not fit in 64 bits.
std::optional<std::int64_t> readDecimalScaled(std::string_view text, int scale);

// The same for a binary number: it is read through its shortest decimal text, the way a person or
// a JSON writer would have typed it, so 0.29 gives 29 at scale 2. nullopt when not finite or too large.
std::optional<std::int64_t> numberScaled(double value, int scale);

// The text a JavaScript engine gives for a number ("0.29", "1e+21", "-5", "NaN").
std::string jsNumberText(double value);

// Drops every white-space character, the no-break spaces included.
std::string removeWhitespace(std::string_view text);

}  // namespace qasirola::catalog
