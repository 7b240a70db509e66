/*
 * Parses a decimal number with spaces or tabs around it, checking its shape by hand before
 * std::from_chars converts it.
 */
#include "platform/NumericText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ParseNumber(std::string_view text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);

  // Check the shape by hand so that nothing outside the rule slips through.
  size_t i = 0;
  // For " +1.5e-3 ", trimming leaves "+1.5e-3": sign, two mantissa digits across the point, then a
  // signed one-digit exponent reach the end, so it passes.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  int digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // A lone sign, ".", or "e5" is refused; ".5" and "5." pass.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;

  // from_chars is locale-independent but takes no leading '+'.
  std::string_view body = s;
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  // Overflow such as "1e999" fails through the range error or the finiteness check, leaving value
  // untouched.
  if (r.ec != std::errc() || r.ptr != body.data() + body.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace platform
