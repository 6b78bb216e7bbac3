#include "platform/text/TerminalText.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/text/Cp1252.h"

namespace platform {
namespace {

constexpr const char* kAscii = "ANSI_X3.4-1968";

// The locale name the environment gives the character classes.
std::string LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The codeset part of a locale name: after the ".", before an "@".
std::string CodesetInName(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {};
  const std::size_t at = name.find('@', dot);
  return name.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
}

// "UTF-8", "utf8", "UTF8": the forms locale names give UTF-8.
bool IsUtf8(std::string codeset) {
  std::string plain;
  for (const char c : codeset) {
    if (c != '-' && c != '_') plain += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return plain == "UTF8";
}

// The character classes of the user's locale, or of the C locale when the
// machine does not have his; freed with the object.
class CUserCtype {
 public:
  CUserCtype() {
    m_locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    m_own = m_locale != static_cast<locale_t>(nullptr);
    if (!m_own) m_locale = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  ~CUserCtype() {
    if (m_locale != static_cast<locale_t>(nullptr)) ::freelocale(m_locale);
  }
  CUserCtype(const CUserCtype&) = delete;
  CUserCtype& operator=(const CUserCtype&) = delete;
  // Whether the machine has the user's locale.
  bool IsUsers() const { return m_own; }
  locale_t Get() const { return m_locale; }

 private:
  locale_t m_locale;
  bool m_own;
};

}  // namespace

std::string TerminalCodeset() {
  const CUserCtype ctype;
  if (ctype.IsUsers()) return ::nl_langinfo_l(CODESET, ctype.Get());
  const std::string named = CodesetInName(LocaleName());
  return named.empty() ? kAscii : named;
}

std::string Cp1252ToTerminal(std::string_view text) {
  const std::string codeset = TerminalCodeset();
  if (IsUtf8(codeset)) return Cp1252ToUtf8(text);
  bool plain = true;
  for (const char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return std::string(text);
  std::string out;
  const iconv_t converter = ::iconv_open((codeset + "//TRANSLIT").c_str(), "WINDOWS-1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // A codeset the C library cannot write: ASCII is in every one.
    for (const char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  // The user's locale transliterates, not whatever this program set.
  const CUserCtype ctype;
  const locale_t previous = ctype.Get() != static_cast<locale_t>(nullptr) ? ::uselocale(ctype.Get()) : nullptr;
  std::string input(text);
  char* in = input.data();
  std::size_t inLeft = input.size();
  std::vector<char> buffer(input.size() * 4 + 16);
  while (inLeft > 0) {
    char* outAt = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &outAt, &outLeft);
    out.append(buffer.data(), static_cast<std::size_t>(outAt - buffer.data()));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte 1252 leaves unassigned, or one the codeset has no form for.
      out += '?';
      ++in;
      --inLeft;
    }
  }
  ::iconv_close(converter);
  if (previous != static_cast<locale_t>(nullptr)) ::uselocale(previous);
  return out;
}

void WriteTerminalLine(std::FILE* stream, std::string_view line) {
  const std::string text = Cp1252ToTerminal(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
