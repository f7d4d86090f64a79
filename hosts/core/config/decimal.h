#pragma once
// Decimal integers as the command line, the settings file and demo files write them:
// an optional '-', then digits, and nothing else (no '+', no spaces, no base prefix).

#include <charconv>
#include <string_view>
#include <type_traits>

namespace host {

enum class Decimal {
  kOk,
  kNotDecimal,  // not of that form at all
  kOutOfRange,  // of that form, but beyond T (a negative number for an unsigned T)
};

// Sets *value only when the result is kOk.
template <typename T>
Decimal parse_decimal(std::string_view text, T* value) {
  static_assert(std::is_integral_v<T>);
  const size_t digits_from = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digits_from == text.size() ||
      text.find_first_not_of("0123456789", digits_from) != std::string_view::npos) {
    return Decimal::kNotDecimal;
  }
  if (std::is_unsigned_v<T> && digits_from == 1) return Decimal::kOutOfRange;
  T parsed{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec == std::errc::result_out_of_range) return Decimal::kOutOfRange;
  if (ec != std::errc() || ptr != text.data() + text.size()) return Decimal::kNotDecimal;
  *value = parsed;
  return Decimal::kOk;
}

}  // namespace host
