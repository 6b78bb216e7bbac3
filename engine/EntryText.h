#pragma once
// The entry-text model: what a dictionary entry's headword and translation
// carry, the binary form of a stored entry, and the operations on the plain
// texts (letter masks, like-pattern marking, marker removal).
//
// Markup: a span opens with "{" and one letter and closes with "}" and the
// same letter ("{bUS}b"). The engine knows:
//   complete markers   "{gm}g" "{gf}g" "{gn}g" "{gpl}g" "{gmpl}g" "{gfpl}g"
//                      "{gnpl}g" "{gpart}g" "{bGB}b" "{bUS}b" "{bobs.}b"
//                      (gender, number, part of speech, region, obsolete);
//                      skipped by the like-pattern matching, removed by
//                      StripMarkers
//   derived markers    " {if}i" " {im}i" " {in}i" " {ipl}i" " {bGB}b" " {bUS}b"
//                      appended to a headword derived from its search word
//   cut span           "{u" ... "}u": searches mark and suggestions show the
//                      headword only up to the first "/" after the last "}u"
//   match span         "{x" ... "}x": put around a like-pattern match
// Texts are Windows-1252 bytes.
//
// Binary form of a stored entry (the stored text is its base64):
//   byte 0      flag byte c, not enciphered
//   c < 128:    bytes 1..c the enciphered headword (c a multiple of 8), the
//               enciphered translation after it
//   c >= 128:   no headword part: the headword is derived from the entry's
//               search word by the rules in bits 0-6 (DeriveHeadword), the
//               enciphered translation starts at byte 1
// Each enciphered part is the Blowfish encryption (zero-padded to whole
// blocks) of the NUL-terminated text compressed with the engine's entry-text
// code table. See EntryCoder.h for the coding itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Limits of the entry texts (each with its terminating NUL).
inline constexpr std::size_t kMaxHeadwordLength = 10240;     // expanded headword
inline constexpr std::size_t kMaxTranslationLength = 12000;  // expanded translation
// The enciphered headword of an entry in the entry text file stays below 128
// bytes so that its flag byte reads as a plain length; longer ones (up to the
// largest multiple of 8 one byte holds) only travel in replies.
inline constexpr std::size_t kMaxPlainHeadwordPart = 120;
inline constexpr std::size_t kMaxHeadwordPart = 248;

// Flag byte of the binary form.
inline constexpr unsigned char kDerivedHeadwordFlag = 0x80;  // no headword part
inline constexpr unsigned char kKeepLowerCaseFlag = 0x40;    // derived: no capital first letter
inline constexpr unsigned char kDerivedChangeMask = 0x38;    // derived: which change
inline constexpr unsigned char kDerivedIndexMask = 0x07;     // derived: its argument k

// The complete markers, in the order the like-pattern matching tries them
// (longer ones before their prefixes), and in the order StripMarkers removes them.
inline constexpr std::array<std::string_view, 11> kMatchSkippedMarkers = {
    "{gpart}g", "{bobs.}b", "{gmpl}g", "{gfpl}g", "{gnpl}g", "{gpl}g",
    "{bGB}b",   "{bUS}b",   "{gm}g",   "{gf}g",   "{gn}g"};
inline constexpr std::array<std::string_view, 11> kCompleteMarkers = {
    "{bGB}b", "{bUS}b", "{gm}g", "{gf}g", "{gn}g", "{gpl}g", "{gmpl}g", "{gfpl}g", "{gnpl}g", "{gpart}g", "{bobs.}b"};
// Appended to a derived headword, by k (6 and 7 append nothing).
inline constexpr std::array<std::string_view, 6> kDerivedMarkers = {
    " {if}i", " {im}i", " {in}i", " {ipl}i", " {bGB}b", " {bUS}b"};
// The span delimiters StripMarkers removes (after the complete markers).
inline constexpr std::array<std::string_view, 8> kSpanDelimiters = {"{f", "}f", "{b", "}b", "{i", "}i", "{u", "}u"};
inline constexpr std::string_view kCutSpanEnd = "}u";
inline constexpr std::string_view kMatchOpen = "{x";
inline constexpr std::string_view kMatchClose = "}x";

// The like-pattern equivalences, in the order they are tried: the first text
// in the headword matches the second in the pattern, or the other way round.
struct LikeEquivalence {
  std::string_view text;
  std::string_view replacement;
};
inline constexpr std::array<LikeEquivalence, 11> kLikeEquivalences = {{
    {"\xE4", "a"}, {"\xC4", "a"}, {"\xF6", "o"}, {"\xD6", "o"}, {"\xFC", "u"}, {"\xDC", "u"},
    {"\xDF", "ss"}, {" ", ""}, {"-", ""}, {"/", ""}, {".", ""},
}};

// Receives the engine's trace lines; an empty function means tracing is off
// (and no line is built).
using EntryTrace = std::function<void(const std::string&)>;

// The letter mask of a text: bit (letter - 'A') for every capital letter A to
// Z it holds. A word can contain a pattern only when the pattern's mask is a
// subset of the word's.
std::uint32_t ComputeLikePattern(std::string_view text);

// Where the part of a headword that searches mark and suggestions show ends:
// the first "/" after the last "}u", or the text length when there is none.
std::size_t GetTransCutPos(std::string_view text);

// Removes the markup from a text for display as a plain word: the complete
// markers, everything from the "/" that ends the cut span, the span
// delimiters, white space at both ends, and doubled blanks (one pass).
void StripMarkers(std::string& text);

// Marks every match of `pattern` in `headword` before its cut position by
// putting "{x" and "}x" around it. Matching ignores ASCII case, skips markup,
// and treats the like-pattern equivalences as equal; a match starts with the
// pattern's first character. Returns true when at least one match was marked.
bool MarkLikePattern(std::string& headword, std::string_view pattern, const EntryTrace& trace = {});

// The headword of an entry stored without one (flag byte c with bit 7 set):
// the search word in lower case (ASCII letters) with a capital first letter
// unless bit 6 is set, changed by c & 0x38 with k = c & 7:
//   0x00 nothing; 0x08 the k-th of the letters a o u A O U gets its umlaut;
//   0x10 append the k-th derived marker; 0x18 a blank at k + 11;
//   0x20 "-" at k + 3 and the next letter capital; 0x28 "-" at k + 3;
//   0x30 a blank at k + 3 and the next letter capital; 0x38 a blank at k + 3.
// An insertion happens only at a position up to the text length.
std::string DeriveHeadword(std::string_view searchWord, unsigned char flag);
