/*
 * Makes version 4 UUIDs and converts instants between system_clock time points, ISO-8601 text and
 * local calendar dates. toIso writes UTC with a three-digit fraction; parseIso reads that back,
 * and also text with a numeric offset. localDate works in the time zone of the process, so its day
 * can differ from the one in the UTC text.
 */
#include "store/clock.h"

#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "store/context.h"
#include "store/text.h"

namespace qasirola::store {

std::string newId() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    throw std::runtime_error("the secure random source failed");
  }
  // The high four bits of byte 6 become the version, 4, and the top two bits of byte 8 the
  // variant, binary 10. A byte 6 of 0xA7 turns into 0x47, and a byte 8 of 0xFF into 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return uuidText(b);
}

std::string toIso(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(instant.time_since_epoch()).count();
  // Floor division so instants before 1970 still get a valid millisecond part.
  std::int64_t seconds = ms / 1000;
  std::int64_t millis = ms % 1000;
  // Division rounds towards zero, so ms = -1 gives 0 seconds and -1 ms; this turns it into -1
  // second and 999 ms, written 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return buf;
}

std::string nowIso() { return toIso(std::chrono::system_clock::now()); }

std::optional<std::chrono::system_clock::time_point> parseIso(std::string_view text) {
  int year, month, day, hour = 0, minute = 0, second = 0, consumed = 0;
  const std::string s(text);
  // %n stores how many characters were read but does not add to the return value, hence 6 for
  // seven targets.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                  &consumed) != 6) {
    return std::nullopt;
  }
  std::size_t pos = static_cast<std::size_t>(consumed);
  int millis = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits after the third are skipped, not rounded: ".123456" gives 123. Shorter fractions
      // are scaled up by the loop below, so ".5" gives 500.
      if (digits < 3) millis = millis * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    for (; digits < 3; ++digits) millis *= 10;
  }
  int offsetMinutes = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(s.c_str() + pos + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted at the end:
    // 09:00+07:00 gives 420 minutes and 02:00 UTC.
    offsetMinutes = (s[pos] == '-' ? -1 : 1) * (oh * 60 + om);
  } else if (pos >= s.size() || s[pos] != 'Z') {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const std::time_t t = timegm(&tm);
  // The clock counts in nanoseconds, a few centuries either side of 1970: an instant beyond (a year
  // 9999 from a peer, say) is no instant this program can hold.
  constexpr auto kReach = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count() -
                          std::int64_t{2} * 86400;
  if (t > kReach || t < -kReach) return std::nullopt;
  return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(millis) -
         std::chrono::minutes(offsetMinutes);
}

std::string localDate(std::optional<std::chrono::system_clock::time_point> instant) {
  const auto when = instant.value_or(std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string localDate(std::string_view isoInstant) {
  const auto instant = parseIso(isoInstant);
  if (!instant) throw std::invalid_argument("not an ISO-8601 instant: " + std::string(isoInstant));
  return localDate(*instant);
}

std::string ctxNow(const DomainContext& ctx) { return ctx.now ? ctx.now() : nowIso(); }

}  // namespace qasirola::store
