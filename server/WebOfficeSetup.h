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

// True when `address` fits the slot: not empty, no longer than the slot,
// printable with no blanks or control characters (an installer with a cut or
// garbled address would install a tool that never reaches its server).
bool IsWebOfficeSetupAddress(const std::string& address);

// Writes the carried installer to `targetPath` (Windows-1252, "\" or "/"
// separated; the folders are created) with `address` in its slot, padded
// with blanks. False, with the reason in `*error` when given, when the
// address does not fit, the program carries no installer, or the file cannot
// be written (an existing file then stays as it was).
bool WriteWebOfficeSetup(const std::string& address, const std::string& targetPath, std::string* error = nullptr);
