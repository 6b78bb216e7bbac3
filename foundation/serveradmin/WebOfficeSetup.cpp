/*
 * Decides whether an address fits the installer's slot and writes the installer with the address
 * put in. WriteWebOfficeSetup asks WebOfficeSetupAddressProblem first and goes on only when the
 * answer is empty, so a refused address leaves the target file alone. The check cuts the address
 * into scheme, host, port and path as views into the caller's string and has a helper judge each
 * piece. Messages have three parts in Windows-1252; addresses, paths and system reasons pass
 * through Shown before they are put in, so that they cannot add a separator.
 */
#include "foundation/serveradmin/WebOfficeSetup.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "foundation/ResourceUnzipper.h"
#include "foundation/SystemErrors.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length of the scheme `text` begins with ("http://" or "https://", in
// any case); 0 when it begins with neither.
std::size_t SchemeLength(std::string_view text) {
  for (const std::string_view scheme : {kHttp, kHttps}) {
    // The size test must come first, because std::equal reads as many characters of the text as
    // the scheme has. The comparison folds the text's side alone; the scheme constants are lower
    // case already.
    if (text.size() >= scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), text.begin(), [](char a, char b) {
          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        })) {
      return scheme.size();
    }
  }
  return 0;
}

// Dot-separated labels of letters, digits, "-" and "_", none empty, none
// beginning or ending with "-" (an IPv4 address is such a name too).
bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    // A label runs to the next dot or to the end. For "srv." the second round starts at 4, the
    // length of the text, where substr still gives an empty view instead of throwing, and the
    // empty label refuses the name.
    const std::size_t dot = host.find('.', start);
    const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!IsLetter(c) && !IsDigit(c) && c != '-' && c != '_') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Hex digits, ":" and "." (an embedded IPv4 part), with at least one ":".
bool IsIpv6Literal(std::string_view text) {
  return text.find(':') != std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
}

bool IsPort(std::string_view text) {
  // At most five digits keep the number at or below 99999, far from any overflow; the range test
  // then turns away 0 and 65536.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  const std::int64_t value = LeadingNumber(text, INT32_MAX);
  return value >= 1 && value <= 65535;
}

// "/" followed by letters, digits, "-", ".", "_", "~", "/" and "%" with two
// hex digits.
bool IsPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() != '/') return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') continue;
    // Both digits must exist before they are read: in "/%4" the "%" is at 1 and 1 + 2 is not below
    // the size 3, so the path is refused. In "/%41" the test holds, and i skips the two digits.
    if (c == '%' && i + 2 < path.size() && IsHexDigit(path[i + 1]) && IsHexDigit(path[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

bool IsAcceptableAddress(std::string_view address) {
  std::string_view rest = address.substr(SchemeLength(address));
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (!IsPath(path)) return false;
  std::string_view host = authority;
  std::string_view port;
  // Kept apart from the port's text so that "srv:" is refused: it has a port, but an empty one.
  bool hasPort = false;
  // Brackets are handled first because the colons of an IPv6 address would otherwise be taken for
  // the start of a port. "[::1]:80" gives the literal "::1" and the port "80"; anything but a
  // colon after the bracket is refused.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !IsIpv6Literal(authority.substr(1, close - 1))) return false;
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      hasPort = true;
      port = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      hasPort = true;
      port = authority.substr(colon + 1);
      host = authority.substr(0, colon);
    }
    if (!IsHostName(host)) return false;
  }
  return !hasPort || IsPort(port);
}

// A text as it may stand in one part of a text of three: without "|" and
// control characters, and not endless.
std::string Shown(const std::string& text) {
  std::string shown = text.substr(0, 160);
  for (char& c : shown) {
    // The cast matters where char is signed: an accented letter from 0x80 up would be negative
    // there, count as below 0x20 and become "?".
    if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (text.size() > shown.size()) shown += "...";
  return shown;
}

}  // namespace

std::string WebOfficeSetupAddressProblem(const std::string& address) {
  const std::size_t slot = std::char_traits<char>::length(kWebOfficeSetupSlot);
  if (address.empty()) {
    return "Die Adresse der Intranetseiten ist leer.|The address of the intranet pages is empty.|L'adresse des "
           "pages intranet est vide.";
  }
  const std::string shown = Shown(address);
  // Length is judged before form, so an address that is both too long and malformed is reported as
  // too long. One of exactly the slot's length still passes.
  if (address.size() > slot) {
    const std::string max = std::to_string(slot);
    return "Die Adresse \x84" + shown + "\x93 ist l\xE4nger als " + max + " Zeichen.|The address \"" + shown +
           "\" is longer than " + max + " characters.|L'adresse \xAB " + shown + " \xBB d\xE9passe " + max +
           " caract\xE8res.";
  }
  if (!IsAcceptableAddress(address)) {
    return "Die Adresse \x84" + shown +
           "\x93 ist keine http- oder https-Adresse mit einem Rechner. Erlaubt ist [http:// oder https://]Rechner"
           "[:Port][/Pfad], im Pfad nur Buchstaben, Ziffern, - . _ ~ / und %-Folgen.|The address \"" +
           shown +
           "\" is no http or https address with a host. Allowed is [http:// or https://]host[:port][/path], the "
           "path holding only letters, digits, - . _ ~ / and %-escapes.|L'adresse \xAB " +
           shown +
           " \xBB n'est pas une adresse http ou https avec un h\xF4te. Est permis [http:// ou https://]h\xF4te"
           "[:port][/chemin], le chemin ne contenant que des lettres, des chiffres, - . _ ~ / et des s\xE9quences %.";
  }
  return std::string();
}

bool WriteWebOfficeSetup(const std::string& address, const std::string& targetPath, std::string* error) {
  const std::string problem = WebOfficeSetupAddressProblem(address);
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  std::string written = address;
  const std::size_t scheme = SchemeLength(written);
  std::transform(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(scheme), written.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  CResourceUnzipper unzipper;
  // The replacement has to be registered before the extraction that applies it; if it is refused,
  // Extract is not called.
  if (!unzipper.AddReplacement(kWebOfficeSetupSlot, written) ||
      !unzipper.Extract(kWebOfficeSetupResource, platform::PathForWriting(targetPath).string())) {
    if (error) {
      // The path as this machine writes it, the system's reason in each language.
      const std::string target = Shown(platform::NativeTo1252(platform::PathForWriting(targetPath)));
      const int code = unzipper.GetLastSystemError();
      // A code of 0 means there is no system error to translate, so the unzipper's own text stands
      // in all three parts. In the French part the literal is split after \xE9, because a hex
      // escape would swallow the "c" of "crit" as a further digit.
      const auto reason = [&](std::string_view language) {
        return Shown(code != 0 ? SystemErrorMessage(code, language) : unzipper.GetLastErrorText());
      };
      *error = "Das Schnellsuche-Setup konnte nicht nach " + target + " geschrieben werden: " + reason("DE") +
               "|The quick-search installer could not be written to " + target + ": " + reason("EN") +
               "|L'installateur de la recherche rapide n'a pas pu \xEAtre \xE9" "crit dans " + target + " : " +
               reason("FR");
    }
    return false;
  }
  return true;
}
