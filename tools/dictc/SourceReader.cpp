#include "tools/dictc/SourceReader.h"

#include "platform/text/Cp1252.h"

namespace dictc {
namespace {

constexpr char kUnmappableChar = '\x01';

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string TrimmedCopy(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What may stand beside an abbreviation group: a blank, a separator of
// synonyms or sub-entries.
bool IsGroupBoundary(char c) { return IsBlank(c) || c == ';' || c == '|'; }

// The closing slash of the abbreviation group that opens with the slash at
// `open` ("/AG/", "/cm\xB3; ccm/", "/acct; a/c/", "/p. A.; p. Adr./"), npos
// when none opens there. The group is a word of its own (the text's start or
// a boundary before it, a boundary or the text's end after it) holding one
// abbreviation, or several separated by ";"; a slash inside one that no
// boundary follows belongs to it. Only the abbreviations of a group of
// several may hold single blanks between their words, and then no slash
// ("/z. B./" alone is text, as it always was).
std::size_t AbbreviationGroupEnd(std::string_view text, std::size_t open) {
  constexpr auto npos = std::string_view::npos;
  if (text[open] != '/' || (open > 0 && !IsGroupBoundary(text[open - 1]))) return npos;
  const auto closes = [&](std::size_t j) {
    return text[j] == '/' && (j + 1 == text.size() || IsGroupBoundary(text[j + 1]));
  };
  bool blanks = false;
  bool several = false;
  std::size_t j = open + 1;
  for (;;) {
    const std::size_t start = j;
    bool blank = false;
    bool slash = false;
    for (; j < text.size() && text[j] != ';' && text[j] != '|' && !closes(j); ++j) {
      slash = slash || text[j] == '/';
      if (!IsBlank(text[j])) continue;
      if (j == start || IsBlank(text[j - 1])) return npos;
      blank = blanks = true;
    }
    if (j == start || j == text.size() || text[j] == '|' || IsBlank(text[j - 1]) || (blank && slash)) return npos;
    if (closes(j)) return blanks && !several ? npos : j;
    several = true;
    for (++j; j < text.size() && IsBlank(text[j]);) ++j;
  }
}

// Splits at `separator`, but never inside braces, brackets, parentheses or
// an abbreviation group ("{prp; +Dat.}" and "/cm\xB3; ccm/" stay one piece).
std::vector<std::string_view> SplitOutside(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (depth == 0 && c == '/') {
      const std::size_t close = AbbreviationGroupEnd(text, i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    if (c == '{' || c == '[' || c == '(') ++depth;
    else if ((c == '}' || c == ']' || c == ')') && depth > 0) --depth;
    else if (depth == 0 && text.substr(i, separator.size()) == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + separator.size();
      i = start - 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

SourceTerm ParseTerm(std::string_view text) {
  SourceTerm term;
  std::string display;
  std::string key;
  int parenDepth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '{') {
      const auto close = text.find('}', i + 1);
      if (close == std::string_view::npos) { ++i; continue; }
      // Engine markup such as "{uStd.}u": keep it whole.
      if (i + 1 < close && IsAsciiLetter(text[i + 1]) && close + 1 < text.size() &&
          text[close + 1] == text[i + 1]) {
        const auto span = text.substr(i, close + 2 - i);
        display += span;
        if (parenDepth == 0) key += span;
        i = close + 2;
        continue;
      }
      term.grammar.emplace_back(TrimmedCopy(text.substr(i + 1, close - i - 1)));
      i = close + 1;
      continue;
    }
    if (c == '[') {
      const auto close = text.find(']', i + 1);
      if (close == std::string_view::npos) { ++i; continue; }
      term.labels.emplace_back(TrimmedCopy(text.substr(i + 1, close - i - 1)));
      i = close + 1;
      continue;
    }
    if (c == '<') {
      const auto close = text.find('>', i + 1);
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    if (c == '/') {
      // "/AG/" as a word of its own: the abbreviation; "/cm\xB3; ccm/" two of them.
      const auto close = AbbreviationGroupEnd(text, i);
      if (close != std::string_view::npos) {
        for (std::string_view abbreviation : SplitOutside(text.substr(i + 1, close - i - 1), ";"))
          term.abbreviations.push_back(TrimmedCopy(abbreviation));
        i = close + 1;
        continue;
      }
    }
    if (c == '(') ++parenDepth;
    display += c;
    if (parenDepth == 0) key += c;
    if (c == ')' && parenDepth > 0) --parenDepth;
    ++i;
  }
  term.display = CollapseBlanks(display);
  term.keySource = CollapseBlanks(key);
  return term;
}

std::vector<SourceSubEntry> ParseSide(std::string_view side) {
  std::vector<SourceSubEntry> subEntries;
  for (std::string_view part : SplitOutside(side, "|")) {
    SourceSubEntry sub;
    for (std::string_view synonym : SplitOutside(part, ";")) {
      SourceTerm term = ParseTerm(synonym);
      if (!term.display.empty() || !term.abbreviations.empty()) sub.terms.push_back(std::move(term));
    }
    subEntries.push_back(std::move(sub));
  }
  return subEntries;
}

SourceList ReadSourceList(std::istream& in, bool utf8) {
  SourceList list;
  std::string raw;
  std::size_t lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = utf8 ? platform::Utf8To1252(raw, kUnmappableChar) : raw;
    const std::string trimmed = TrimmedCopy(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (line.find(kUnmappableChar) != std::string::npos && utf8) {
      ++list.skippedLines;
      continue;
    }
    if (trimmed[0] == '@') {
      const auto blank = trimmed.find(' ');
      const std::vector<std::string_view> fields =
          blank == std::string::npos ? std::vector<std::string_view>{}
                                     : SplitOutside(std::string_view(trimmed).substr(blank + 1), "|");
      if (fields.size() != 4) {
        ++list.skippedLines;
        continue;
      }
      list.baseForms.push_back({trimmed.substr(1, blank - 1), TrimmedCopy(fields[0]), TrimmedCopy(fields[1]),
                                TrimmedCopy(fields[2]), TrimmedCopy(fields[3])});
      continue;
    }
    std::string_view body = trimmed;
    SourceLine entry;
    entry.lineNumber = lineNumber;
    if (body[0] == '!') {
      entry.deselected = true;
      body.remove_prefix(1);
    }
    const auto sides = body.find("::");
    if (sides == std::string_view::npos) {
      ++list.skippedLines;
      continue;
    }
    entry.german = ParseSide(body.substr(0, sides));
    entry.english = ParseSide(body.substr(sides + 2));
    list.lines.push_back(std::move(entry));
  }
  return list;
}

}  // namespace dictc
