#include "client/DisplayText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/ResultWriters.h"
#include "foundation/EntryMarkers.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

struct Replacement {
  std::string_view from;
  std::string_view to;
};

constexpr std::array<Replacement, 10> kDisplayForms = {{
    {"{bGB}b", "{1GB}1"},
    {"{bUS}b", "{1US}1"},
    {"[m]", "{2[m]}2"},
    {"[f]", "{2[f]}2"},
    {"[n]", "{2[n]}2"},
    {"[pl]", "{2[pl]}2"},
    {"[mpl]", "{2[mpl]}2"},
    {"[fpl]", "{2[fpl]}2"},
    {"[npl]", "{2[npl]}2"},
    {"{bobs.}b", "{3obs.}3"},
}};

constexpr std::array<Replacement, 21> kHtmlForms = {{
    {"{u", "<u>"},
    {"}u", "</u>"},
    {"{b", "<b>"},
    {"}b", "</b>"},
    {"{i", "<i>"},
    {"}i", "</i>"},
    {"{f", "<span class=\"abbreviation\">"},
    {"}f", "</span>"},
    {"{g", "<span class=\"gender\">"},
    {"}g", "</span>"},
    {"{x", "<span class=\"marked\">"},
    {"}x", "</span>"},
    {"{1", "<span class=\"usgb\">"},
    {"}1", "</span>"},
    {"{2", "<span class=\"mfn\">"},
    {"}2", "</span>"},
    {"{3", "<span class=\"obsolete\">"},
    {"}3", "</span>"},
    {"{4", "<span class=\"abbreviation\">"},
    {"}4", "</span>"},
    {"|", "<br>"},
}};

}  // namespace

void ConvertMarkersForDisplay(std::string& text) {
  for (const Replacement& r : kDisplayForms) ReplaceAll(text, r.from, r.to);
  MarkUnitForms(text);
  ReplaceAll(text, "{f", "{4");
  ReplaceAll(text, "}f", "}4");
}

void ConvertMarkersToHtml(std::string& text) {
  text = XmlEscape(text);
  ConvertMarkersForDisplay(text);
  for (const Replacement& r : kHtmlForms) ReplaceAll(text, r.from, r.to);
}

void StripDisplayMarkers(std::string& text) { StripEntryMarkers(text, true); }

std::string SelectLanguagePart(const std::string& text, std::string_view uiLanguage) {
  std::string t = text;
  if (t.find("<xml>") != std::string::npos) {
    CXmlDoc doc;
    doc.SetDoc(t);
    if (doc.FindElem("xml") && doc.FindChildElem("error")) t = doc.GetChildData();
  }
  const bool german = IsGermanUi(uiLanguage);
  const std::size_t bar = t.find('|');
  if (bar == std::string::npos) return (german ? "undefinierter Fehler " : "undefined error ") + t;
  if (german) return t.substr(0, bar);
  const std::size_t second = t.find('|', bar + 1);
  return t.substr(bar + 1, second == std::string::npos ? std::string::npos : second - bar - 1);
}

int GetErrorNumber(const std::string& text) {
  if (text.find("<xml>") == std::string::npos) return 0;
  CXmlDoc doc;
  doc.SetDoc(text);
  if (!doc.FindElem("xml") || !doc.FindChildElem("errorno")) return 0;
  return static_cast<int>(LeadingNumber(doc.GetChildData(), INT32_MAX, NumberRule::kAtol));
}

std::vector<std::string> SplitErrorMessages(const std::string& text) {
  if (text.find("<xml>") == std::string::npos) return {text};
  std::vector<std::string> messages;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find("</xml>", from);
    if (end == std::string::npos) break;
    messages.push_back(text.substr(from, end + 6 - from));
    from = end + 6;
  }
  // A text with no complete document is still shown, not swallowed.
  if (messages.empty()) messages.push_back(text);
  return messages;
}

std::string SourceLanguageName(std::string_view dictLanguage, std::string_view uiLanguage) {
  const bool german = IsGermanUi(uiLanguage);
  if (dictLanguage == "DE") return german ? "Deutsch" : "German";
  return german ? "Englisch" : "English";
}

std::string TargetLanguageName(std::string_view dictLanguage, std::string_view uiLanguage) {
  const bool german = IsGermanUi(uiLanguage);
  if (dictLanguage == "DE") return german ? "Englisch" : "English";
  return german ? "Deutsch" : "German";
}

bool IsUserEntryId(std::string_view id) { return id.size() > 10; }

bool IsDescriptionId(std::string_view id) {
  if (id.size() != 7) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  const std::int64_t n = LeadingNumber(id, INT32_MAX);
  return n >= 9990000 && n <= 9990099;
}

std::string FitQuotingLine(std::vector<std::string> texts,
                           const std::function<std::string(const std::vector<std::string>&)>& compose,
                           const std::function<bool(const std::string&)>& fits) {
  static constexpr char kEllipsis = '\x85';
  std::string line = compose(texts);
  if (texts.empty() || fits(line)) return line;
  // The line with every text longer than `cap` cut to `cap` characters and
  // the ellipsis; it grows with `cap`, so the longest cap that fits is found
  // by halving (a line that never fits takes cap 0).
  const auto cut = [&](std::size_t cap) {
    std::vector<std::string> shown = texts;
    for (std::string& text : shown) {
      if (text.size() > cap) text = text.substr(0, cap) + kEllipsis;
    }
    return compose(shown);
  };
  std::size_t longest = 0;
  for (const std::string& text : texts) longest = std::max(longest, text.size());
  std::size_t low = 0;
  std::size_t high = longest;  // cuts nothing: does not fit
  while (high - low > 1) {
    const std::size_t cap = low + (high - low) / 2;
    (fits(cut(cap)) ? low : high) = cap;
  }
  return cut(low);
}
