#pragma once
// The rules of the sort keys as "Sortword.ini" gives them: texts removed from
// a word, characters written as other characters, signs written as words
// (alone, after a number, between two numbers) and text replacements; the
// sign and replacement tables once per key language. A rule set is filled
// once and then only read, so any number of threads may share it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The key languages, in the order of the three values of a rule line.
enum class SortLanguage { German = 0, English = 1, French = 2 };

// The language of a key language code, compared without regard to case:
// "DE"/"GER", "EN"/"ENG", "FR"/"FRA". Any other code gives nullopt.
std::optional<SortLanguage> SortLanguageOf(std::string_view code);

class CSortRules {
 public:
  // Per character code: the text that replaces it, or nullopt when the
  // table holds no rule for it (an empty text is a rule: drop the character).
  using CharTable = std::array<std::optional<std::string>, 256>;
  // (text to find, text that replaces it); the text to find is never empty.
  using Replacement = std::pair<std::string, std::string>;

  // The name of the rule file in a program's folder.
  static constexpr std::string_view kFileName = "Sortword.ini";
  // The sections, in the order they are read.
  static constexpr std::string_view kTextsToEliminate = "TEXTS_TO_ELIMINATE";
  static constexpr std::string_view kSpecialCharsSingle = "SPECIALCHARS_SINGLE";
  static constexpr std::string_view kSpecialSignsSingle = "SPECIALSIGNS_SINGLE";
  static constexpr std::string_view kSpecialSignsAfterNumber = "SPECIALSIGNS_AFTERNUMBER";
  static constexpr std::string_view kSpecialSignsBetweenNumbers = "SPECIALSIGNS_BETWEENNUMBERS";
  static constexpr std::string_view kSpecialReplacements = "SPECIALREPLACEMENTS";

  CSortRules() = default;

  // Reads the six sections of the rule file `file` into a new rule set. A
  // file that cannot be read, or a missing section, adds nothing.
  static std::shared_ptr<const CSortRules> Load(const std::filesystem::path& file);
  // As Load, with the rule file looked up in `folder` by name without regard
  // to case ("SortWord.Ini" is found as well).
  static std::shared_ptr<const CSortRules> LoadFromFolder(const std::filesystem::path& folder);
  // As Load, from the bytes of a rule file held in memory.
  static std::shared_ptr<const CSortRules> FromIniText(std::string_view text);

  // The six section parsers. Each takes one section in the section-buffer
  // form (lines each ended by a NUL, the last one followed by a second NUL,
  // as platform::JoinIniSectionLines writes it), adds its lines to the
  // tables in file order and stops at the first line without "=". A line
  // whose key is already in a table replaces that key's value. Keys and
  // values longer than the file format allows are cut to its limits.
  void ParseTextsToEliminate(std::string_view section);
  void ParseSpecialCharsSingle(std::string_view section);
  void ParseSpecialSignsSingle(std::string_view section);
  void ParseSpecialSignsAfterNumber(std::string_view section);
  void ParseSpecialSignsBetweenNumbers(std::string_view section);
  void ParseSpecialReplacements(std::string_view section);

  // Empties all fourteen tables.
  void ClearRules();

  // True when "SPECIALCHARS_SINGLE" holds a rule: the sign that a rule file
  // was read.
  bool HasSpecialChars() const { return m_specialCharCount > 0; }

  // The tables. Eliminations are keyed by their number (applied from the
  // highest down); replacements keep the order of their first line.
  const std::map<std::int32_t, std::string>& TextsToEliminate() const { return m_textsToEliminate; }
  const CharTable& SpecialCharsSingle() const { return m_specialCharsSingle; }
  const CharTable& SpecialSignsSingle(SortLanguage language) const { return m_signsSingle[Index(language)]; }
  const CharTable& SpecialSignsAfterNumber(SortLanguage language) const {
    return m_signsAfterNumber[Index(language)];
  }
  const CharTable& SpecialSignsBetweenNumbers(SortLanguage language) const {
    return m_signsBetweenNumbers[Index(language)];
  }
  const std::vector<Replacement>& SpecialReplacements(SortLanguage language) const {
    return m_replacements[Index(language)];
  }

 private:
  static std::size_t Index(SortLanguage language) { return static_cast<std::size_t>(language); }
  void ParseSigns(std::string_view section, std::array<CharTable, 3>& tables);

  std::map<std::int32_t, std::string> m_textsToEliminate;
  CharTable m_specialCharsSingle;
  int m_specialCharCount = 0;
  std::array<CharTable, 3> m_signsSingle;
  std::array<CharTable, 3> m_signsAfterNumber;
  std::array<CharTable, 3> m_signsBetweenNumbers;
  std::array<std::vector<Replacement>, 3> m_replacements;
};
