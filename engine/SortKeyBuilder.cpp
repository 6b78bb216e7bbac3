#include "engine/SortKeyBuilder.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/RomanNumeral.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace {

// The process-wide rules: read once and then only read, so builders on any
// thread share them without locking. The mutex only keeps two first builders
// from reading the file at the same time.
struct ProcessRules {
  std::mutex loadMutex;
  std::atomic<std::shared_ptr<const CSortRules>> loaded;
};

ProcessRules& TheProcessRules() {
  static ProcessRules rules;
  return rules;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

CSortKeyBuilder::CSortKeyBuilder() : m_rules(LoadRules()) {}

CSortKeyBuilder::CSortKeyBuilder(std::shared_ptr<const CSortRules> rules)
    : m_rules(rules ? std::move(rules) : std::make_shared<const CSortRules>()) {}

std::shared_ptr<const CSortRules> CSortKeyBuilder::LoadRules() {
  ProcessRules& process = TheProcessRules();
  if (auto rules = process.loaded.load(std::memory_order_acquire)) return rules;
  std::lock_guard<std::mutex> lock(process.loadMutex);
  if (auto rules = process.loaded.load(std::memory_order_acquire)) return rules;
  std::shared_ptr<const CSortRules> rules = CSortRules::LoadFromFolder(platform::ProgramFolder());
  // A set without character rules means the file is not (yet) there: keep
  // reading it until it is, as a program may be started before its rule
  // file is written.
  if (rules->HasSpecialChars()) process.loaded.store(rules, std::memory_order_release);
  return rules;
}

void CSortKeyBuilder::ClearRules() {
  ProcessRules& process = TheProcessRules();
  std::lock_guard<std::mutex> lock(process.loadMutex);
  process.loaded.store(nullptr, std::memory_order_release);
}

std::size_t CSortKeyBuilder::GetWordPartLength(std::string_view text) const {
  const std::size_t marker = text.rfind("}u");
  if (marker == std::string_view::npos) return text.size();
  const std::size_t slash = text.find('/', marker);
  return slash == std::string_view::npos ? text.size() : slash;
}

std::string CSortKeyBuilder::MakeSortKey(std::string_view word, std::string_view language) const {
  const std::optional<SortLanguage> lang = SortLanguageOf(language);
  if (!lang) return {};
  const CSortRules& rules = *m_rules;
  std::string w(word);

  for (const auto& [from, to] : rules.SpecialReplacements(*lang)) ReplaceAll(w, from, to);

  const std::size_t partLength = GetWordPartLength(w);
  if (partLength < w.size()) w.resize(partLength);

  // Highest number first: "}b" and "{b" go before " GB", so "flat {bGB}b"
  // ends as "flat".
  const auto& eliminations = rules.TextsToEliminate();
  for (auto it = eliminations.rbegin(); it != eliminations.rend(); ++it)
    if (!it->second.empty()) ReplaceAll(w, it->second, {});

  // A short roman numeral at the end is keyed as its number ("Heinrich IV"
  // like "Heinrich 4"); checked before upper-casing, so "iv" stays a word.
  const std::size_t blank = w.rfind(' ');
  if (blank != std::string::npos) {
    const std::string_view tail = std::string_view(w).substr(blank + 1);
    const CRomanNumeral roman;
    if (roman.IsRomanNumeral(tail)) {
      const int value = roman.ToNumber(tail);
      if (value <= 4) {
        w.resize(blank);
        w += std::to_string(value);
      }
    }
  }

  std::erase(w, ' ');
  for (char& c : w) c = static_cast<char>(platform::ToUpper1252(static_cast<unsigned char>(c)));

  const std::string_view in = std::string_view(w).substr(0, kMaxKeyLength);
  const CSortRules::CharTable& chars = rules.SpecialCharsSingle();
  const CSortRules::CharTable& signs = rules.SpecialSignsSingle(*lang);
  const CSortRules::CharTable& afterNumber = rules.SpecialSignsAfterNumber(*lang);
  const CSortRules::CharTable& betweenNumbers = rules.SpecialSignsBetweenNumbers(*lang);

  std::string key;
  key.reserve(kMaxKeyLength);
  auto append = [&key](std::string_view text) { key.append(text.substr(0, kMaxKeyLength - key.size())); };
  bool afterDigit = false;
  for (std::size_t j = 0; j < in.size() && key.size() < kMaxKeyLength; ++j) {
    const unsigned char c = static_cast<unsigned char>(in[j]);
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c);
    } else if (chars[c]) {
      append(*chars[c]);
    } else if (signs[c]) {
      append(*signs[c]);
    } else if (afterDigit) {
      if (afterNumber[c]) append(*afterNumber[c]);
    } else if (IsDigit(c)) {
      // The number is made of the run's first nine digits; the rest of the
      // run is read over.
      std::uint32_t number = 0;
      std::size_t end = j;
      for (; end < in.size() && IsDigit(static_cast<unsigned char>(in[end])); ++end)
        if (end - j < 9) number = number * 10 + static_cast<std::uint32_t>(in[end] - '0');
      j = end - 1;
      switch (*lang) {
        case SortLanguage::German: append(NumberToWordsDE(number)); break;
        case SortLanguage::English: append(NumberToWordsEN(number)); break;
        case SortLanguage::French: append(NumberToWordsFR(number)); break;
      }
      // A sign between two numbers ("3x4") only when two characters follow.
      if (in.size() - end >= 2) {
        const unsigned char next = static_cast<unsigned char>(in[end]);
        if (betweenNumbers[next]) {
          append(*betweenNumbers[next]);
          j = end;
        }
      }
    }
    afterDigit = IsDigit(static_cast<unsigned char>(in[j]));
  }
  return key;
}

std::string GetSortKey(std::string_view language, std::string_view word) {
  CSortKeyBuilder builder;
  builder.SetFlags(1);
  return builder.MakeSortKey(word, language);
}

int CompareSortKeys(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
