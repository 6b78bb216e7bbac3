#pragma once
// CErrorList: the errors an object collects (a text and a numeric code each),
// oldest first, for its owner or a caller to read and remove. Readers drain
// it with HasErrors / GetFirstError / GetFirstErrorCode / RemoveFirstError.
// Not locked: a list belongs to one object and is used on that object's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PrintfFormat.h"
#include "platform/strings/StringTable.h"

class CErrorList {
 public:
  // Formatted texts are kept to at most this many characters.
  static constexpr std::size_t kMaxFormattedText = 1023;

  CErrorList() = default;
  virtual ~CErrorList() = default;

  // Appends the string-table text of `id` (no language offset) formatted with
  // `args`, with `id` as its code. A table text whose conversions do not fit
  // the arguments is kept unformatted; an id without text gives an empty text.
  template <class... Args>
  void AddErrorId(std::uint32_t id, const Args&... args) {
    std::string text;
    FormatPrintfRuntime(platform::LoadString(id), text, args...);
    if (text.size() > kMaxFormattedText) text.resize(kMaxFormattedText);
    AddError(id, text.c_str());
  }

  // Appends `format` (a literal, checked against `args` when compiling)
  // formatted with `args`, with `code`. Text from outside goes through
  // AddErrorText, never here.
  template <class... Args>
  void AddErrorFormat(PrintfFormat<std::type_identity_t<Args>...> format, std::uint32_t code, const Args&... args) {
    std::string text = FormatPrintf<Args...>(format, args...);
    if (text.size() > kMaxFormattedText) text.resize(kMaxFormattedText);
    AddError(code, text.c_str());
  }

  // True when at least one error is stored.
  virtual bool HasErrors() const;
  // Text of the oldest error; empty when there is none.
  virtual std::string GetFirstError() const;
  // Code of the oldest error; 0 when there is none.
  virtual std::uint32_t GetFirstErrorCode() const;
  // Removes the oldest error (nothing when the list is empty).
  virtual void RemoveFirstError();
  // Appends `text` with `code`; a null text is replaced by the string-table
  // text whose id is `code`.
  virtual void AddError(std::uint32_t code, const char* text = nullptr);
  // Appends `text` (any text, also one received from outside) with `code`.
  virtual void AddErrorText(std::string_view text, std::uint32_t code);

 private:
  std::vector<std::string> m_errorTexts;
  std::vector<std::uint32_t> m_errorCodes;  // in step with m_errorTexts
};
