#pragma once
// printf-style formatting without printf's traps. A format is only ever a
// literal of the program (checked against its arguments when the program is
// compiled) or a text of the program's own string table (checked when it is
// used); received text is never a format. Arguments are passed with their
// types, so a wrong conversion cannot read the wrong thing: "%s" takes texts
// (const char*, std::string, std::string_view), the integer conversions
// (d i u o x X c) take integers, the floating ones (f F e E g G a A) take
// numbers, "%p" pointers; "%n" is refused. Flags, width, precision (also "*")
// and length modifiers (h hh l ll L j z t I I32 I64) are understood; the length
// modifiers only narrow integers as printf would.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace printf_detail {

enum class ArgKind : unsigned char { Integer, Double, Text, Pointer };

// One argument, type-tagged. Integers keep their bits and their width.
struct Arg {
  ArgKind kind = ArgKind::Integer;
  std::uint64_t bits = 0;   // Integer: the value, sign-extended
  unsigned char size = 0;   // Integer: bytes of the original type
  double number = 0;        // Double
  std::string_view text;    // Text
  bool nullText = false;    // Text from a null pointer
  const void* pointer = nullptr;
};

template <class T>
constexpr ArgKind KindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_integral_v<U> || std::is_enum_v<U>) {
    return ArgKind::Integer;
  } else if constexpr (std::is_floating_point_v<U>) {
    return ArgKind::Double;
  } else if constexpr (std::is_same_v<std::decay_t<U>, const char*> || std::is_same_v<std::decay_t<U>, char*> ||
                       std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    return ArgKind::Text;
  } else {
    static_assert(std::is_pointer_v<std::decay_t<U>>, "unsupported printf argument type");
    return ArgKind::Pointer;
  }
}

template <class T>
Arg MakeArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  Arg arg;
  arg.kind = KindOf<T>();
  if constexpr (std::is_enum_v<U>) {
    using I = std::underlying_type_t<U>;
    arg.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<I>(value)));
    arg.size = sizeof(I);
  } else if constexpr (std::is_integral_v<U>) {
    if constexpr (std::is_signed_v<U>) {
      arg.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
      arg.bits = static_cast<std::uint64_t>(value);
    }
    arg.size = sizeof(U) < 4 ? 4 : sizeof(U);  // promoted as printf would see it
  } else if constexpr (std::is_floating_point_v<U>) {
    arg.number = static_cast<double>(value);
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    arg.text = value;
  } else if constexpr (std::is_array_v<U>) {
    arg.text = std::string_view(value);
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    if (value == nullptr) {
      arg.nullText = true;
    } else {
      arg.text = value;
    }
  } else {
    arg.pointer = static_cast<const void*>(value);
  }
  return arg;
}

// True when `format` is well formed and its conversions take exactly the
// argument kinds given, in order.
constexpr bool FormatMatches(std::string_view format, const ArgKind* kinds, std::size_t count) {
  std::size_t next = 0;
  auto take = [&](ArgKind kind) {
    if (next >= count || kinds[next] != kind) return false;
    ++next;
    return true;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) return false;
    if (format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos) ++i;
    if (i < format.size() && format[i] == '*') {
      if (!take(ArgKind::Integer)) return false;
      ++i;
    } else {
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        if (!take(ArgKind::Integer)) return false;
        ++i;
      } else {
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
      }
    }
    if (format.substr(i, 3) == "I64" || format.substr(i, 3) == "I32") {
      i += 3;
    } else {
      while (i < format.size() && std::string_view("hlLqjztI").find(format[i]) != std::string_view::npos) ++i;
    }
    if (i >= format.size()) return false;
    const char c = format[i];
    if (std::string_view("diuoxXc").find(c) != std::string_view::npos) {
      if (!take(ArgKind::Integer)) return false;
    } else if (std::string_view("fFeEgGaA").find(c) != std::string_view::npos) {
      if (!take(ArgKind::Double)) return false;
    } else if (c == 's') {
      if (!take(ArgKind::Text)) return false;
    } else if (c == 'p') {
      if (!take(ArgKind::Pointer)) return false;
    } else {
      return false;  // %n, wide texts and unknown conversions
    }
  }
  return next == count;
}

// Reached only while compiling a format that does not fit its arguments; the
// compiler's message names it.
void FormatDoesNotMatchItsArguments();

// Formats with arguments already checked against the format.
std::string FormatChecked(std::string_view format, std::span<const Arg> args);

}  // namespace printf_detail

// A format literal checked against the argument types at compile time.
template <class... Args>
class PrintfFormat {
 public:
  template <class S>
    requires std::is_convertible_v<const S&, std::string_view>
  consteval PrintfFormat(const S& text) : m_text(text) {
    constexpr printf_detail::ArgKind kinds[] = {printf_detail::KindOf<Args>()..., printf_detail::ArgKind::Integer};
    if (!printf_detail::FormatMatches(m_text, kinds, sizeof...(Args))) {
      printf_detail::FormatDoesNotMatchItsArguments();
    }
  }
  std::string_view Text() const { return m_text; }

 private:
  std::string_view m_text;
};

// Formats a literal format; the arguments are checked by the compiler.
template <class... Args>
std::string FormatPrintf(PrintfFormat<std::type_identity_t<Args>...> format, const Args&... args) {
  const printf_detail::Arg packed[] = {printf_detail::MakeArg(args)..., printf_detail::Arg{}};
  return printf_detail::FormatChecked(format.Text(), std::span(packed, sizeof...(Args)));
}

// Formats a format known only at run time (a text of the program's own string
// table). When its conversions do not fit the arguments, `out` gets the format
// unchanged and the result is false.
template <class... Args>
bool FormatPrintfRuntime(std::string_view format, std::string& out, const Args&... args) {
  constexpr printf_detail::ArgKind kinds[] = {printf_detail::KindOf<Args>()..., printf_detail::ArgKind::Integer};
  if (!printf_detail::FormatMatches(format, kinds, sizeof...(Args))) {
    out.assign(format);
    return false;
  }
  const printf_detail::Arg packed[] = {printf_detail::MakeArg(args)..., printf_detail::Arg{}};
  out = printf_detail::FormatChecked(format, std::span(packed, sizeof...(Args)));
  return true;
}
