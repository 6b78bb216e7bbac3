#pragma once
// CLanguageSupport: the user-interface language of an application or dialog
// class ("DE", "EN" or "FR"), string-table texts by language, and the part
// for the language of texts made of "German|English|French" parts.
//
// String tables hold the German text at its id, the English one at
// id + 10000 and the French one at id + 20000; callers name the German id.
// Language codes compare exactly (case-sensitive).
#include <cstdint>
#include <string>
#include <string_view>

class CLanguageSupport {
 public:
  CLanguageSupport() = default;
  virtual ~CLanguageSupport() = default;

  // Stores `code` and writes it as text value "language" under
  // HKEY_CURRENT_USER, default registry base + "Settings\" (a failed write
  // changes nothing but the stored code).
  virtual void SetLanguage(std::string_view code);
  // The part of a "German|English|French" text for GetLanguage(): the whole
  // text without "|"; "DE" the first part; "EN" the second; any other language
  // everything after the second "|", or the second part when there is none.
  virtual std::string SelectText(std::string_view text) const;
  // "DE" when the user's default language is German, else "EN".
  virtual std::string GetDefaultLanguage() const;
  // "DE"/"GER" -> "DE", "EN"/"ENG" -> "EN", "FR"/"FRA" -> "FR"; others unchanged.
  virtual std::string ToTwoLetterCode(std::string_view code) const;
  // "DE"/"GER" -> "GER", "EN"/"ENG" -> "ENG", "FR"/"FRA" -> "FRA"; others unchanged.
  virtual std::string ToThreeLetterCode(std::string_view code) const;

  // The stored code, or GetDefaultLanguage() when none is stored.
  std::string GetLanguage() const;
  // The text of the German id `id` for GetLanguage() (see LoadStringForLanguage).
  std::string LoadString(std::uint32_t id) const;
  // The text at id + 10000 for "EN", id + 20000 for "FR", id otherwise; the
  // German text of `id` when that one is empty or missing.
  std::string LoadStringForLanguage(std::uint32_t id, std::string_view language) const;
  // The same into `text`; true when the result is not empty.
  bool LoadStringForLanguage(std::string& text, std::uint32_t id, std::string_view language) const;

 protected:
  std::string m_language;  // empty: the user's default
};
