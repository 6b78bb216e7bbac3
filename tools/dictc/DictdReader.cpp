/*
 * Reads a dictd dictionary, an index and its data file, into the source lines the compiler works
 * on. The data file is unpacked into memory as a whole; each index line then gives an offset and a
 * length in base 64, which cut one entry out of it. The entry's first line becomes the headword
 * with its grammar, and its sense lines become translations, converted to Windows-1252 on the way.
 * Index lines that cannot be used are counted and skipped, while an unreadable file ends the
 * reading with an error.
 */
#include "tools/dictc/DictdReader.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/text/Cp1252.h"

namespace dictc {
namespace {

constexpr char kUnmappable = '\x01';
// A digit's value is its position here, so the order must not change.
constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// UTF-8 to Windows-1252; the hyphens 1252 lacks become "-" (the English-French
// list writes its compounds with U+2010). Empty when anything else cannot be
// written.
std::string To1252(std::string_view utf8) {
  std::string text(utf8);
  for (std::string_view hyphen : {"\xE2\x80\x90", "\xE2\x80\x91"}) {
    // The replacement is a single byte, so the search can go on at the byte after it.
    for (std::size_t at = text.find(hyphen); at != std::string::npos; at = text.find(hyphen, at + 1))
      text.replace(at, hyphen.size(), "-");
  }
  std::string out = platform::Utf8To1252(text, kUnmappable);
  // One character without a counterpart discards the whole text, so callers must take an empty
  // result as "leave it out".
  if (out.find(kUnmappable) != std::string::npos) return {};
  return out;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a sense number "12." at the start of `line` (0 when none).
std::size_t SenseNumberLength(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsDigit(line[i])) ++i;
  // The full stop is required: "12. Bank" gives 3, but "12 Bank" and a line ending in "12" give 0.
  return i > 0 && i < line.size() && line[i] == '.' ? i + 1 : 0;
}

// A line "N. translations" (a numbered sense with translations).
bool IsNumberedSense(std::string_view line) {
  const std::size_t n = SenseNumberLength(line);
  // The blank after the number is required, so a line holding just "1." is not a sense with
  // translations.
  return n > 0 && n < line.size() && line[n] == ' ';
}

// The translations of a sense line: without its leading "N. " and a trailing
// " M." (which opens sub-senses).
std::string_view SenseText(std::string_view line) {
  if (const std::size_t n = SenseNumberLength(line); n > 0) line.remove_prefix(n);
  line = Trim(line);
  const std::size_t blank = line.rfind(' ');
  // The last word goes only if it is a sense number from end to end. "1. bank 2." first becomes
  // "bank 2."; the word after the blank is 2 characters long, as is its number, so "bank" remains.
  if (blank != std::string_view::npos && SenseNumberLength(line.substr(blank + 1)) == line.size() - blank - 1)
    line = Trim(line.substr(0, blank));
  return line;
}

// Splits at ", " outside (), [] and {}.
std::vector<std::string_view> SplitTranslations(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The three kinds of brackets share one counter, and a closing one without an opening one is
    // ignored. "a (b, c), d" therefore gives "a (b, c)" and "d". An empty text still gives one
    // empty part.
    if (c == '(' || c == '[' || c == '{') ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    else if (depth == 0 && c == ',' && i + 1 < text.size() && text[i + 1] == ' ') {
      parts.push_back(Trim(text.substr(start, i - start)));
      start = i + 2;
    }
  }
  parts.push_back(Trim(text.substr(start)));
  return parts;
}

// The grammar annotations of the "<...>" part in the compiler's notation:
// "n, neut" gives the gender "n"; verbs, adjectives and the other word
// classes their short names.
std::vector<std::string> GrammarOf(std::string_view info) {
  // Unknown items are dropped, including a plain "n" for noun, which would otherwise read as the
  // neuter gender in the result.
  std::vector<std::string> grammar;
  for (std::string_view item : SplitTranslations(info)) {
    item = Trim(item);
    if (item == "masc") grammar.emplace_back("m");
    else if (item == "fem") grammar.emplace_back("f");
    else if (item == "neut") grammar.emplace_back("n");
    else if (item == "pl") grammar.emplace_back("pl");
    else if (item == "v" || item == "vt" || item == "vi") grammar.emplace_back("v");
    else if (item == "adj" || item == "adv" || item == "num" || item == "pron" || item == "conj" ||
             item == "interj")
      grammar.emplace_back(item);
    else if (item == "prep") grammar.emplace_back("prp");
  }
  return grammar;
}

}  // namespace

// For "x.index" this is "x.dict.dz" if that exists, else "x.dict". The plain name is returned
// without a check, so a missing file only shows when the caller opens it.
std::filesystem::path DictdDataFile(const std::filesystem::path& index) {
  std::filesystem::path base = index;
  if (base.extension() == ".index") base.replace_extension();
  std::filesystem::path zipped = base;
  zipped += ".dict.dz";
  std::error_code ec;
  if (std::filesystem::exists(zipped, ec)) return zipped;
  base += ".dict";
  return base;
}

bool DecodeDictdNumber(std::string_view digits, std::uint64_t& value) {
  // Seven digits of 6 bits make 42 bits, so the value cannot overflow. "BA" is 1 * 64 + 0 = 64.
  if (digits.empty() || digits.size() > 7) return false;
  value = 0;
  for (char c : digits) {
    const std::size_t digit = kDigits.find(c);
    if (digit == std::string_view::npos) return false;
    value = value * 64 + digit;
  }
  return true;
}

// `line` is cleared first and filled only at the very end, so it stays empty whenever the result
// is false.
bool ParseDictdEntry(std::string_view text, SourceLine& line) {
  line = SourceLine{};
  std::vector<std::string_view> lines;
  // A line feed at the end of the text adds no empty last line.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2) return false;

  // Headword: the text before the pronunciations and the grammar.
  std::string_view head = Trim(lines[0]);
  std::vector<std::string> grammar;
  if (!head.empty() && head.back() == '>') {
    const std::size_t open = head.rfind(" <");
    if (open != std::string_view::npos) {
      // Cuts off the blank and both angle brackets: in "Haus <n, neut>" the blank is at 4 and the
      // length is 14, so 7 characters from position 6 are taken, "n, neut".
      grammar = GrammarOf(head.substr(open + 2, head.size() - open - 3));
      head = Trim(head.substr(0, open));
    }
  }
  // A pronunciation needs a blank before its slash, so a word such as "und/oder" stays whole.
  if (const std::size_t slash = head.find(" /"); slash != std::string_view::npos) head = Trim(head.substr(0, slash));
  if (head.empty() || head.starts_with("00-database") || head.starts_with("00database")) return false;
  const std::string headword = To1252(head);
  if (headword.empty()) return false;
  SourceTerm headTerm = ParseTerm(headword);
  if (headTerm.display.empty()) return false;
  headTerm.grammar.insert(headTerm.grammar.end(), grammar.begin(), grammar.end());

  // The sense lines with translations.
  std::vector<std::string_view> senses;
  bool numbered = false;
  // This has to be known before any line is chosen: one numbered line makes the numbered lines the
  // only ones used, and without any, just the line below the headword counts.
  for (std::size_t i = 1; i < lines.size(); ++i) numbered = numbered || IsNumberedSense(lines[i]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (numbered ? IsNumberedSense(lines[i]) : i == 1) senses.push_back(SenseText(lines[i]));
  }

  SourceSubEntry translations;
  std::unordered_set<std::string> seen;
  for (std::string_view sense : senses) {
    for (std::string_view part : SplitTranslations(sense)) {
      if (part.empty()) continue;
      const std::string text = To1252(part);
      if (text.empty()) continue;
      SourceTerm term = ParseTerm(text);
      // A translation repeated in a later sense is dropped; the first one stays with its
      // annotations.
      if (term.display.empty() || !seen.insert(term.display).second) continue;
      translations.terms.push_back(std::move(term));
    }
  }
  if (translations.terms.empty()) return false;
  // The headword always goes to the german side and the translations to the english one, whatever
  // the languages of the dictionary are.
  line.german.push_back(SourceSubEntry{{std::move(headTerm)}});
  line.english.push_back(std::move(translations));
  return true;
}

bool ReadDictdSource(const std::filesystem::path& index, SourceList& out, std::string& error) {
  std::ifstream in(index, std::ios::binary);
  if (!in) {
    error = "cannot read " + index.string();
    return false;
  }
  const std::filesystem::path dataFile = DictdDataFile(index);
  // gzopen also reads files that are not compressed, so .dict and .dict.dz take the same path.
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> gz(gzopen(dataFile.c_str(), "rb"), gzclose);
  if (!gz) {
    error = "cannot read " + dataFile.string();
    return false;
  }
  std::string data;
  char chunk[1 << 16];
  for (;;) {
    const int n = gzread(gz.get(), chunk, sizeof chunk);
    if (n < 0) {
      error = dataFile.string() + " is damaged";
      return false;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
    // Checked after each chunk, so the buffer passes the limit by at most one chunk before reading
    // stops.
    if (data.size() > kMaxDictdDataBytes) {
      error = dataFile.string() + " is too large";
      return false;
    }
  }

  std::unordered_set<std::uint64_t> taken;
  std::string raw;
  std::size_t lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::size_t tab1 = raw.find('\t');
    // With no first tab, the "not found" value is passed on, so testing tab2 alone covers both.
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : raw.find('\t', tab1 + 1);
    std::uint64_t offset = 0, length = 0;
    std::string_view lengthDigits = tab2 == std::string::npos ? std::string_view() : std::string_view(raw).substr(tab2 + 1);
    lengthDigits = Trim(lengthDigits);
    // The offset is compared before it is subtracted, so the difference cannot wrap round. With
    // 100 bytes of data, offset 90 and length 20 are refused because only 10 bytes are left.
    if (tab2 == std::string::npos ||
        !DecodeDictdNumber(std::string_view(raw).substr(tab1 + 1, tab2 - tab1 - 1), offset) ||
        !DecodeDictdNumber(lengthDigits, length) || offset > data.size() || length > data.size() - offset) {
      ++out.skippedLines;
      continue;
    }
    if (raw.starts_with("00database") || raw.starts_with("00-database")) continue;
    // Several index words may point at one entry. The first gives the line; the others are passed
    // over without counting as skipped.
    if (!taken.insert(offset).second) continue;
    SourceLine line;
    if (!ParseDictdEntry(std::string_view(data).substr(offset, length), line)) {
      ++out.skippedLines;
      continue;
    }
    // This is the line in the index, with skipped lines counted, not a place in the data file.
    line.lineNumber = lineNumber;
    out.lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace dictc
