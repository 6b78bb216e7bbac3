/*
 * Turns marked-up headwords into what a search compares or shows. MarkLikePattern walks a headword
 * and its lower-cased twin side by side, asks MatchAt for the extent of a match at each candidate
 * position and stops at the cut that GetTransCutPos finds. StripMarkers uses the same cut but
 * deletes the markup instead, and DeriveHeadword builds a headword from a search word and a flag
 * byte. All of it works on single bytes, so offsets are byte offsets, and the only shared state is
 * a constant table of lower-cased markers.
 */
#include "engine/EntryText.h"

namespace {

// The engine compares and cases entry texts in ASCII only: the search words
// are capital letters, and umlauts are matched through the equivalences.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool StartsWithAt(std::string_view text, std::size_t pos, std::string_view prefix) {
  return pos <= text.size() && text.substr(pos).starts_with(prefix);
}

// One pass from left to right: a token that forms only by joining the text on both sides of a
// removed one stays. `token` must not be empty, or the search would never move on.
void RemoveAll(std::string& text, std::string_view token) {
  std::size_t pos = text.find(token);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (pos != std::string::npos) {
    out.append(text, from, pos - from);
    from = pos + token.size();
    pos = text.find(token, from);
  }
  out.append(text, from);
  text = std::move(out);
}

bool IsWhiteChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the complete marker (with a blank before it, when there is
// one) that starts at `pos` of the lower-cased headword, or 0.
std::size_t SkippedMarkerAt(std::string_view lower, std::size_t pos) {
  // Built once, on first use: the headword arrives lower-cased, so "{bUS}b" has to be looked for
  // as "{bus}b".
  static const std::array<std::string, kMatchSkippedMarkers.size()> kLowerMarkers = [] {
    std::array<std::string, kMatchSkippedMarkers.size()> lowered;
    for (std::size_t i = 0; i < lowered.size(); ++i) lowered[i] = AsciiLower(kMatchSkippedMarkers[i]);
    return lowered;
  }();
  for (const std::string& lowerMarker : kLowerMarkers) {
    if (lower[pos] == ' ' && StartsWithAt(lower, pos + 1, lowerMarker)) return lowerMarker.size() + 1;
    if (StartsWithAt(lower, pos, lowerMarker)) return lowerMarker.size();
  }
  return 0;
}

// Tries to match `pattern` (lower case) in `lower` from `pos`, where the first
// characters are known to be equal. Returns the number of headword characters
// the match covers, or 0 when it fails.
std::size_t MatchAt(std::string_view lower, std::size_t pos, std::string_view pattern) {
  // Both counts start at 1 because the caller has already compared the first characters. "badez"
  // against "bade-zimmer" passes over the "-" and returns 6, one more than the pattern's length.
  std::size_t wl = 1;
  std::size_t pl = 1;
  while (pl < pattern.size() && pos + wl < lower.size()) {
    const std::size_t t = pos + wl;
    // Whole markers have to be tried before single braces; otherwise only "{b" of "{bus}b" would
    // be passed over and "us" compared with the pattern.
    if (const std::size_t marker = SkippedMarkerAt(lower, t); marker > 0) {
      wl += marker;
      continue;
    }
    if (lower[t] == '{' || lower[t] == '}') {
      wl += 2;
      continue;
    }
    bool equivalent = false;
    // The first pair that fits is taken and never reconsidered. A pair with an empty side moves
    // just one of the two counts, which is how a blank or "-" present on one side only is ignored.
    for (const LikeEquivalence& e : kLikeEquivalences) {
      if (StartsWithAt(lower, t, e.text) && StartsWithAt(pattern, pl, e.replacement)) {
        wl += e.text.size();
        pl += e.replacement.size();
        equivalent = true;
        break;
      }
      if (StartsWithAt(pattern, pl, e.text) && StartsWithAt(lower, t, e.replacement)) {
        pl += e.text.size();
        wl += e.replacement.size();
        equivalent = true;
        break;
      }
    }
    if (equivalent) continue;
    if (lower[t] != pattern[pl]) return 0;
    ++wl;
    ++pl;
  }
  // Success needs the whole pattern used up; a headword that ends earlier gives 0.
  return pl == pattern.size() ? wl : 0;
}

}  // namespace

std::uint32_t ComputeLikePattern(std::string_view text) {
  std::uint32_t mask = 0;
  // Lower-case letters and umlauts set no bit, so "CAB" gives 7 and "cab" gives 0.
  for (char c : text)
    if (c >= 'A' && c <= 'Z') mask |= 1u << (c - 'A');
  return mask;
}

std::size_t GetTransCutPos(std::string_view text) {
  const std::size_t end = text.rfind(kCutSpanEnd);
  if (end == std::string_view::npos) return text.size();
  const std::size_t slash = text.find('/', end);
  return slash == std::string_view::npos ? text.size() : slash;
}

void StripMarkers(std::string& text) {
  for (std::string_view marker : kCompleteMarkers) RemoveAll(text, marker);
  // The cut depends on "}u", so it must be taken before the delimiters go; the complete markers go
  // even earlier, since removing "{b" first would leave the "US" of "{bUS}b" in the text.
  text.resize(GetTransCutPos(text));
  for (std::string_view delimiter : kSpanDelimiters) RemoveAll(text, delimiter);

  std::size_t end = text.size();
  while (end > 0 && IsWhiteChar(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsWhiteChar(text[begin])) ++begin;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    out += text[i];
    // Skips one blank per pair, so three blanks in a row become two.
    if (text[i] == ' ' && i + 1 < end && text[i + 1] == ' ') ++i;
  }
  text = std::move(out);
}

bool MarkLikePattern(std::string& headword, std::string_view pattern, const EntryTrace& trace) {
  if (trace) {
    trace("CRVMediumMemory::MarkLikePattern reached");
    trace("word: " + headword + " lp: " + std::string(pattern));
  }
  std::string lower = AsciiLower(headword);
  const std::string lowerPattern = AsciiLower(pattern);
  bool marked = false;
  std::size_t cut = GetTransCutPos(headword);
  std::size_t pos = 0;
  while (!lowerPattern.empty() && pos < cut) {
    // Steps over the brace and its letter, so that no match starts on a span letter.
    if (headword[pos] == '{' || headword[pos] == '}') {
      pos += 2;
      continue;
    }
    if (lower[pos] != lowerPattern[0]) {
      ++pos;
      continue;
    }
    const std::size_t wl = MatchAt(lower, pos, lowerPattern);
    // A match that would run past the cut is dropped whole, not shortened.
    if (wl == 0 || pos + wl > cut) {
      ++pos;
      continue;
    }
    const std::string_view match = std::string_view(headword).substr(pos, wl);
    const std::string markedMatch = std::string(kMatchOpen) + std::string(match) + std::string(kMatchClose);
    headword.replace(pos, wl, markedMatch);
    // The same replacement in both strings keeps their offsets equal, which the next comparisons
    // rely on.
    lower.replace(pos, wl, AsciiLower(markedMatch));
    marked = true;
    cut = GetTransCutPos(headword);
    // Continues behind the closing mark: "au" in "Haus" gives "H{xau}xs", and pos goes from 1 to
    // 7, the "s".
    pos += wl + kMatchOpen.size() + kMatchClose.size();
  }
  if (trace) {
    trace("word2: " + headword);
    trace("CRVMediumMemory::MarkLikePattern exit");
  }
  return marked;
}

std::string DeriveHeadword(std::string_view searchWord, unsigned char flag) {
  std::string word = AsciiLower(searchWord);
  // Done before the change below, so a capital first letter can get a capital umlaut: "APFEL" with
  // flag 0x88 becomes "\xC4pfel".
  if (!(flag & kKeepLowerCaseFlag) && !word.empty()) word[0] = AsciiUpper(word[0]);
  const std::size_t k = flag & kDerivedIndexMask;

  auto insert = [&word](std::size_t position, char c, bool capitalNext) {
    // A position equal to the length appends; beyond it the word stays as it is.
    if (position > word.size()) return;
    word.insert(word.begin() + static_cast<std::ptrdiff_t>(position), c);
    if (capitalNext && position + 1 < word.size()) word[position + 1] = AsciiUpper(word[position + 1]);
  };

  switch (flag & kDerivedChangeMask) {
    case 0x08: {
      static constexpr std::string_view kBase = "aouAOU";
      static constexpr std::string_view kUmlaut = "\xE4\xF6\xFC\xC4\xD6\xDC";
      std::size_t seen = 0;
      for (char& c : word) {
        const std::size_t which = kBase.find(c);
        if (which == std::string_view::npos) continue;
        // Counts just the letters that can take an umlaut, from 0; with fewer than k + 1 of them
        // nothing changes.
        if (seen++ == k) {
          c = kUmlaut[which];
          break;
        }
      }
      break;
    }
    case 0x10:
      if (k < kDerivedMarkers.size()) word += kDerivedMarkers[k];
      break;
    case 0x18: insert(k + 11, ' ', false); break;
    // For example "BADEZIMMER" with flag 0xA1 (k = 1) gives "Bade-Zimmer".
    case 0x20: insert(k + 3, '-', true); break;
    case 0x28: insert(k + 3, '-', false); break;
    case 0x30: insert(k + 3, ' ', true); break;
    case 0x38: insert(k + 3, ' ', false); break;
    default: break;
  }
  return word;
}
