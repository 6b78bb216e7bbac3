/*
 * Expands a printf format using type-tagged arguments. For each conversion FormatChecked parses
 * the flags, width, precision and length, takes the next argument and rebuilds a short spec for
 * snprintf. Texts are cut and padded by hand, because a string_view need not end in a NUL. Format
 * and arguments are indexed without bounds tests, so FormatMatches must have accepted them
 * together first.
 */
#include "foundation/PrintfFormat.h"

#include <cstdio>
#include <string>

namespace printf_detail {

namespace {

// Widths and precisions beyond this are taken as this; no message needs more.
constexpr long kMaxField = 65536;

// snprintf returns the length it needs without the NUL: 127 characters fit the small buffer, 128
// call for a second pass into an exact one.
template <class T>
void AppendSnprintf(std::string& out, const std::string& spec, T value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  big.resize(static_cast<std::size_t>(n));
  out += big;
}

long ReadNumber(std::string_view format, std::size_t& i) {
  long n = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    // Growth stops once the limit is reached, so long digit runs cannot overflow, yet `i` still
    // moves past every digit.
    if (n < kMaxField) n = n * 10 + (format[i] - '0');
    ++i;
  }
  return n < kMaxField ? n : kMaxField;
}

long StarValue(const Arg& arg) {
  // Up to four bytes, the low 32 bits are read as signed, so 0xFFFFFFFF becomes -1. Clamping on
  // both sides also lets the caller negate the result without overflow.
  const auto value = static_cast<std::int64_t>(arg.size <= 4 ? static_cast<std::uint64_t>(static_cast<std::int32_t>(arg.bits))
                                                              : arg.bits);
  if (value > kMaxField) return kMaxField;
  if (value < -kMaxField) return -kMaxField;
  return static_cast<long>(value);
}

}  // namespace

void FormatDoesNotMatchItsArguments() {}

std::string FormatChecked(std::string_view format, std::span<const Arg> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back(format[i]);
      continue;
    }
    ++i;
    if (format[i] == '%') {
      out.push_back('%');
      continue;
    }
    // Flags are read before the width, so in "%05d" the 0 is a flag and the width is 5.
    std::string flags;
    while (std::string_view("-+ #0'").find(format[i]) != std::string_view::npos) flags.push_back(format[i++]);
    long width = -1;
    if (format[i] == '*') {
      width = StarValue(args[next++]);
      ++i;
      // As in printf, a negative "*" width means left alignment: -8 becomes flag '-' and width 8.
      if (width < 0) {
        flags.push_back('-');
        width = -width;
      }
    } else if (format[i] >= '0' && format[i] <= '9') {
      width = ReadNumber(format, i);
    }
    long precision = -1;
    if (format[i] == '.') {
      ++i;
      if (format[i] == '*') {
        // A negative "*" precision counts as none, since the later tests accept only values from 0
        // up.
        precision = StarValue(args[next++]);
        ++i;
      } else {
        precision = ReadNumber(format, i);
      }
    }
    int narrow = 0;  // 1: h, 2: hh
    if (format.substr(i, 3) == "I64" || format.substr(i, 3) == "I32") {
      i += 3;
    } else {
      for (; std::string_view("hlLqjztI").find(format[i]) != std::string_view::npos; ++i) {
        // Only h matters here; the other modifiers are skipped because the argument carries its
        // own size.
        if (format[i] == 'h') ++narrow;
      }
    }
    const char conv = format[i];
    const Arg& arg = args[next++];

    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);

    if (conv == 's') {
      std::string_view text = arg.nullText ? std::string_view("(null)") : arg.text;
      // For "%-6.3s" and "abcdef" the text is cut to "abc", then followed by three spaces.
      if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) text = text.substr(0, precision);
      const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
      const bool left = flags.find('-') != std::string::npos;
      if (!left) out.append(pad, ' ');
      out += text;
      if (left) out.append(pad, ' ');
    } else if (conv == 'd' || conv == 'i') {
      std::int64_t value = arg.size <= 4 ? static_cast<std::int32_t>(arg.bits) : static_cast<std::int64_t>(arg.bits);
      // Narrowing keeps the low bits: "%hhd" with 300 prints 44.
      if (narrow == 1) value = static_cast<std::int16_t>(value);
      if (narrow >= 2) value = static_cast<std::int8_t>(value);
      AppendSnprintf(out, spec + "lld", static_cast<long long>(value));
    } else if (conv == 'c') {
      AppendSnprintf(out, spec + "c", static_cast<int>(static_cast<unsigned char>(arg.bits)));
    } else if (conv == 'u' || conv == 'o' || conv == 'x' || conv == 'X') {
      // A negative int is held sign-extended to 64 bits; cutting it to 32 makes "%x" of -1 print
      // eight f's, not sixteen.
      std::uint64_t value = arg.size <= 4 ? static_cast<std::uint32_t>(arg.bits) : arg.bits;
      if (narrow == 1) value = static_cast<std::uint16_t>(value);
      if (narrow >= 2) value = static_cast<std::uint8_t>(value);
      AppendSnprintf(out, spec + "ll" + conv, static_cast<unsigned long long>(value));
    } else if (conv == 'p') {
      AppendSnprintf(out, spec + "p", arg.pointer);
    } else {
      // Only the floating conversions are left; `number` is a double, so the spec carries no
      // length modifier.
      AppendSnprintf(out, spec + conv, arg.number);
    }
  }
  return out;
}

}  // namespace printf_detail
