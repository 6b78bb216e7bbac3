/*
 * Fills the placeholder slots of a setup template and writes the result as a new file of equal
 * length. Patch first turns its arguments into texts of exact slot width, so a refused value ends
 * the call before any file is touched. It then loads the whole template, swaps the slots in memory
 * and hands the bytes to an atomic write. Failures leave through Fail, which keeps the reason for
 * the caller.
 */
#include "foundation/deployslots/SlotPatcher.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"

namespace {

using clientdeploy::kSlots;
using clientdeploy::Slot;

// Gives the position in kSlots, which is also the index into SlotValues; ReplaceSlots relies on
// both sharing one order.
std::size_t IndexOf(Slot slot) {
  for (std::size_t i = 0; i < clientdeploy::kSlotCount; ++i) {
    if (kSlots[i].slot == slot) return i;
  }
  return 0;
}

}  // namespace

bool CSlotPatcher::PrepareSlotValues(const std::string& server, int port, int version, int installoffice,
                                     const std::string& appname, const std::string& fullappname,
                                     const std::string& dicname, const std::string& language,
                                     const std::string& installpath, SlotValues& values, std::string& reason) {
  auto set = [&](Slot slot, std::string value) {
    const clientdeploy::SlotSpec& spec = clientdeploy::SpecOf(slot);
    if (value.find('\0') != std::string::npos) {
      reason = "the value for the slot \"" + std::string(spec.word) + "\" holds a NUL character";
      return false;
    }
    // Measured after quoting and escaping: a plain server name of 122 characters becomes 124 and
    // just fits, 123 is refused.
    if (value.size() > spec.text.size()) {
      reason = "the value for the slot \"" + std::string(spec.word) + "\" is " + std::to_string(value.size()) +
               " characters long; the slot holds " + std::to_string(spec.text.size());
      return false;
    }
    // Port 46048 is 7 characters with its quotes, so 13 blanks follow to fill the 20 of its slot.
    value.resize(spec.text.size(), ' ');
    values[IndexOf(slot)] = std::move(value);
    return true;
  };
  // server, fullappname and dicname stand inside the XML templates.
  return set(Slot::Server, "\"" + XmlEscape(server) + "\"") && set(Slot::Port, "\"" + std::to_string(port) + "\"") &&
         set(Slot::Version, std::to_string(version)) && set(Slot::InstallOffice, std::to_string(installoffice)) &&
         set(Slot::AppName, appname) && set(Slot::FullAppName, XmlEscape(fullappname)) &&
         set(Slot::DicName, XmlEscape(dicname)) && set(Slot::Language, language) && set(Slot::InstallPath, installpath);
}

int CSlotPatcher::ReplaceSlots(std::string& data, const SlotValues& values) {
  int written = 0;
  std::size_t at = 0;
  while ((at = data.find(clientdeploy::kSlotMarker, at)) != std::string::npos) {
    // Without a match the scan moves one byte only, because markers can overlap: in
    // "CDCDCDCDCDport..." the slot begins at offset 2.
    std::size_t next = at + 1;
    for (std::size_t i = 0; i < clientdeploy::kSlotCount; ++i) {
      const std::string_view text = kSlots[i].text;
      if (data.size() - at >= text.size() && std::string_view(data).substr(at, text.size()) == text) {
        // Both texts have the same length, so later offsets stay valid and `next` lands just
        // behind the value.
        data.replace(at, text.size(), values[i]);
        next = at + text.size();
        ++written;
        break;
      }
    }
    at = next;
  }
  return written;
}

int CSlotPatcher::Patch(std::string templatePath, std::string outputPath, std::string server, int port, int version,
                        int installoffice, std::string appname, std::string fullappname, std::string dicname,
                        std::string language, std::string installpath) {
  m_lastError.clear();
  m_lastSystemError = 0;
  SlotValues values;
  std::string reason;
  if (!PrepareSlotValues(server, port, version, installoffice, appname, fullappname, dicname, language, installpath,
                         values, reason)) {
    return Fail(reason);
  }

  const std::filesystem::path source = platform::PathForReading(templatePath);
  struct stat info {};
  std::string data;
  // Cleared so that an older error code is not reported for this template.
  errno = 0;
  if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !platform::ReadWholeFile(source, data)) {
    // A directory passes stat without an error code, so EISDIR is supplied for it.
    m_lastSystemError = errno != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    return Fail("the template " + source.string() + " cannot be read");
  }
  // The count is not checked: a template without slots is copied unchanged and counts as success.
  ReplaceSlots(data, values);

  const std::filesystem::path target = platform::PathForWriting(outputPath);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  platform::AtomicWriteOptions options;
  // Drops the file type bits and keeps the permissions, so 0100755 becomes 0755.
  options.mode = static_cast<int>(info.st_mode & 07777);
  options.systemError = &m_lastSystemError;
  const std::string failure = platform::WriteFileAtomically(target, data, options);
  if (!failure.empty()) return Fail(failure);
  return 1;
}

// Returns 0 so that Patch can pass it straight on; the system error code must be set separately.
int CSlotPatcher::Fail(std::string reason) {
  m_lastError = std::move(reason);
  return 0;
}
