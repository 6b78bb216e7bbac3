/*
 * Checks printf-style formatting that compares a format with the kinds of its arguments before
 * using it. Literal formats are checked by the compiler, which the static_asserts mirror, while
 * formats known only at run time are checked during the call. A run-time format that does not fit
 * is handed back as plain text.
 */
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "foundation/PrintfFormat.h"

namespace {

using printf_detail::ArgKind;
using printf_detail::FormatMatches;

// It has to be constexpr for the static_asserts below to call it.
constexpr bool Matches(std::string_view format, std::initializer_list<ArgKind> kinds) {
  return FormatMatches(format, kinds.begin(), kinds.size());
}

// The checks the compiler applies to every literal format.
static_assert(Matches("plain", {}));
// "%%" uses up no argument.
static_assert(Matches("%d%%%s", {ArgKind::Integer, ArgKind::Text}));
// Each "*" takes an integer of its own before the value, so the first placeholder needs three
// arguments.
static_assert(Matches("%-*.*s|%08.3f|%I64u|%lu|%hhx|%c|%p",
                      {ArgKind::Integer, ArgKind::Integer, ArgKind::Text, ArgKind::Double, ArgKind::Integer,
                       ArgKind::Integer, ArgKind::Integer, ArgKind::Integer, ArgKind::Pointer}));
static_assert(!Matches("%s", {ArgKind::Integer}));
static_assert(!Matches("%d", {ArgKind::Text}));
static_assert(!Matches("%d %d", {ArgKind::Integer}));
// Too many arguments are refused just like too few.
static_assert(!Matches("%d", {ArgKind::Integer, ArgKind::Integer}));
// "%n" is refused whatever it is given, because printf would write to memory through that
// argument.
static_assert(!Matches("%n", {ArgKind::Integer}));
static_assert(!Matches("trailing %", {}));
static_assert(!Matches("%*d", {ArgKind::Integer}));

TEST(PrintfFormatTest, FormatsLikePrintf) {
  const std::string text = "abc";
  EXPECT_EQ(FormatPrintf("Server=%s\nPort=%d", "localhost", 702), "Server=localhost\nPort=702");
  EXPECT_EQ(FormatPrintf("[%5s|%-5s|%.2s]", text, std::string_view("xy"), "long"), "[  abc|xy   |lo]");
  // A negative width passed for "*" means left-aligned, so -4 gives "7" and three spaces.
  EXPECT_EQ(FormatPrintf("[%*d|%-*d]", 4, 7, -4, 7), "[   7|7   ]");
  EXPECT_EQ(FormatPrintf("%08.3f %e", 3.14159, 1e10), "0003.142 1.000000e+10");
  EXPECT_EQ(FormatPrintf("%x %X %o %#x", 255u, 255, 8, 16), "ff FF 10 0x10");
  EXPECT_EQ(FormatPrintf("%c%c", 'O', 'k'), "Ok");
  EXPECT_EQ(FormatPrintf("100%%"), "100%");
  EXPECT_EQ(FormatPrintf("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(PrintfFormatTest, IntegersKeepTheirWidthAsPrintfSeesThem) {
  EXPECT_EQ(FormatPrintf("%u", -1), "4294967295");
  EXPECT_EQ(FormatPrintf("%d", 0xFFFFFFFFu), "-1");
  EXPECT_EQ(FormatPrintf("%lld", std::int64_t{-5000000000}), "-5000000000");
  EXPECT_EQ(FormatPrintf("%lu", std::uint64_t{5000000000}), "5000000000");
  // Short types keep only their low bits: 70000 - 65536 = 4464 and 300 - 256 = 44.
  EXPECT_EQ(FormatPrintf("%hd %hhu", 70000, 300), "4464 44");
  EXPECT_EQ(FormatPrintf("%d", true), "1");
}

TEST(PrintfFormatTest, RuntimeFormatsAreCheckedBeforeUse) {
  struct Case {
    const char* format;
    bool fits;
    const char* result;
  };
  // The arguments are a text and an integer for each case. A format that leaves one unused does
  // not fit either, and is returned with its placeholders untouched.
  const Case cases[] = {
      {"Datei %s nicht gefunden (%d)", true, "Datei a.txt nicht gefunden (2)"},
      {"Datei %s %s", false, "Datei %s %s"},
      {"Fehler %d", false, "Fehler %d"},
      {"%n%s%d", false, "%n%s%d"},
      {"kein Platzhalter", false, "kein Platzhalter"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(FormatPrintfRuntime(c.format, out, "a.txt", 2), c.fits) << c.format;
    EXPECT_EQ(out, c.result);
  }
}

TEST(PrintfFormatTest, HugeFieldsAreBounded) {
  std::string out;
  // The format fits, so the call succeeds, but the width of about two billion must not be carried
  // out in full.
  ASSERT_TRUE(FormatPrintfRuntime("%*d", out, INT_MAX, 1));
  EXPECT_LE(out.size(), 65536u);
  // One digit, the point and 3000 decimals make 3002, so long results within the bound are not
  // cut.
  EXPECT_EQ(FormatPrintf("%.3000f", 1.0).size(), 3002u);
}

}  // namespace
