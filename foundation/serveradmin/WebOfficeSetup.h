#pragma once
// The quick-search installer that the server carries (resource 172, a
// stand-in until the real installer is built) written out for download with
// the address of the intranet pages in its slot. The server writes it on the
// administrator's request; the intranet edition's setup writes it once into
// the download folder of the web pages.
#include <string>

// The installer's 102-character address slot and its resource number.
inline constexpr const char* kWebOfficeSetupSlot =
    "WOSWOSWOSserverserverserverserverserverserverserverserverserverserverserverserverserverserverWOSWOSWOS";
inline constexpr int kWebOfficeSetupResource = 172;

// Why `address` cannot go into the installer's slot, as a text of a German,
// an English and a French part separated by "|" (the reader shows the part
// of its language); empty when it can. An address fits when it is an http
// or https address with a host, as the quick-search tool reads it:
//   [http:// | https://] HOST [:PORT] [PATH]
// where the scheme may be left out (the tool then takes http), HOST is a
// name of letters, digits, "-" and "_" in dot-separated labels, an IPv4
// address, or an IPv6 address in brackets, PORT a number from 1 to 65535,
// and PATH begins with "/" and holds letters, digits, "-", ".", "_", "~",
// "/" and %-escapes of two hex digits only (the tool appends its pages to
// the address, so no query, fragment, user name or password). The whole
// address is at most as long as the slot.
std::string WebOfficeSetupAddressProblem(const std::string& address);
inline bool IsWebOfficeSetupAddress(const std::string& address) {
  return WebOfficeSetupAddressProblem(address).empty();
}

// Writes the carried installer to `targetPath` (Windows-1252, "\" or "/"
// separated; the folders are created) with `address` in its slot, padded
// with blanks (a scheme is written in lower case, the only case the tool
// knows). False, with the reason in `*error` when given (German|English|
// French), when the address does not fit, the program carries no
// installer, or the file cannot be written (an existing file then stays as
// it was).
bool WriteWebOfficeSetup(const std::string& address, const std::string& targetPath, std::string* error = nullptr);
