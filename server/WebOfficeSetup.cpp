/*
 * Checks the address first, then has the unzipper put it in place of the slot text as it extracts
 * the installer.
 */
#include "server/WebOfficeSetup.h"

#include <algorithm>

#include "foundation/ResourceUnzipper.h"
#include "platform/fs/WinPath.h"

bool IsWebOfficeSetupAddress(const std::string& address) {
  if (address.empty() || address.size() > std::char_traits<char>::length(kWebOfficeSetupSlot)) return false;
  return std::all_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up fail as well, so an address with an umlaut is refused.
    return u > 0x20 && u < 0x7F;
  });
}

bool WriteWebOfficeSetup(const std::string& address, const std::string& targetPath, std::string* error) {
  if (!IsWebOfficeSetupAddress(address)) {
    if (error) *error = "the address \"" + address + "\" does not fit the installer's slot";
    return false;
  }
  CResourceUnzipper unzipper;
  // A refused replacement skips Extract, so the target is not touched.
  if (!unzipper.AddReplacement(kWebOfficeSetupSlot, address) ||
      !unzipper.Extract(kWebOfficeSetupResource, platform::PathForWriting(targetPath).string())) {
    if (error) *error = unzipper.GetLastErrorText();
    return false;
  }
  return true;
}
