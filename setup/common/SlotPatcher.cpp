/*
 * Fills the fixed-width text slots of a template file and writes the result as a new file. Patch
 * turns its arguments into values padded to the width of their slots, reads the whole template,
 * swaps the slot texts in memory and writes the output atomically. A prepared value is as long as
 * the text it replaces, so the bytes around it keep their offsets. The values are checked before
 * the template is read, so an unsuitable one ends the run with nothing written.
 */
#include "setup/common/SlotPatcher.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"

namespace {

// This index is the link between a slot and its value: ReplaceSlots reads values[i] for the row
// kSlots[i].
std::size_t IndexOf(clientdeploy::Slot slot) {
  for (std::size_t i = 0; i < clientdeploy::kSlotCount; ++i) {
    if (clientdeploy::kSlots[i].slot == slot) return i;
  }
  return 0;
}

}  // namespace

bool CSlotPatcher::PrepareSlotValues(const std::string& server, int port, int version, int installoffice,
                                     const std::string& appname, const std::string& fullappname,
                                     const std::string& dicname, const std::string& language,
                                     const std::string& installpath, SlotValues& values, std::string& reason) {
  using clientdeploy::Slot;
  // The calls to put are chained with &&, so the first value that does not fit ends the chain and
  // its reason is the one reported; values may then be partly filled.
  auto put = [&](Slot slot, std::string value) {
    const clientdeploy::SlotSpec& spec = clientdeploy::SpecOf(slot);
    if (value.find('\0') != std::string::npos) {
      reason = "the value of the slot " + std::string(spec.word) + " holds a NUL character";
      return false;
    }
    // The length counts after quoting and escaping: port 8080 becomes "8080" with its quotes and
    // needs six characters.
    if (value.size() > spec.text.size()) {
      reason = "the value of the slot " + std::string(spec.word) + " has " + std::to_string(value.size()) +
               " characters; the slot holds " + std::to_string(spec.text.size());
      return false;
    }
    // This only ever lengthens the value, since a longer one was refused above.
    value.resize(spec.text.size(), ' ');
    values[IndexOf(slot)] = std::move(value);
    return true;
  };
  // server, fullappname and dicname are written into XML templates.
  return put(Slot::Server, "\"" + XmlEscape(server) + "\"") && put(Slot::Port, "\"" + std::to_string(port) + "\"") &&
         put(Slot::Version, std::to_string(version)) && put(Slot::InstallOffice, std::to_string(installoffice)) &&
         put(Slot::AppName, appname) && put(Slot::FullAppName, XmlEscape(fullappname)) &&
         put(Slot::DicName, XmlEscape(dicname)) && put(Slot::Language, language) &&
         put(Slot::InstallPath, installpath);
}

int CSlotPatcher::ReplaceSlots(std::string& data, const SlotValues& values) {
  int written = 0;
  std::size_t at = 0;
  while ((at = data.find(clientdeploy::kSlotMarker, at)) != std::string::npos) {
    // A marker that starts no known slot text is left alone, and the search goes on one byte
    // further.
    std::size_t next = at + 1;
    for (std::size_t i = 0; i < clientdeploy::kSlotCount; ++i) {
      const std::string_view text = clientdeploy::kSlots[i].text;
      if (data.size() - at >= text.size() && std::string_view(data).substr(at, text.size()) == text) {
        data.replace(at, text.size(), values[i]);
        // Continuing behind the written value keeps a marker inside a value from being taken for a
        // slot.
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
  SlotValues values;
  std::string reason;
  if (!PrepareSlotValues(server, port, version, installoffice, appname, fullappname, dicname, language, installpath,
                         values, reason)) {
    return Fail(reason);
  }
  const std::filesystem::path source = platform::PathForReading(templatePath);
  struct stat info {};
  std::string data;
  // The mode read here is used again below to carry the execute permission over to the output.
  if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !platform::ReadWholeFile(source, data)) {
    return Fail("the template " + source.string() + " cannot be read");
  }
  ReplaceSlots(data, values);

  const std::filesystem::path target = platform::PathForWriting(outputPath);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  platform::AtomicWriteOptions options;
  // One execute bit, whether for owner, group or others, is enough to make the output executable.
  options.executable = (info.st_mode & 0111) != 0;
  std::string failure = platform::WriteFileAtomically(target, data, options);
  if (!failure.empty()) return Fail(std::move(failure));
  return 1;
}

// Returning 0 lets Patch store the reason and leave in one statement; success is 1.
int CSlotPatcher::Fail(std::string reason) {
  m_lastError = std::move(reason);
  return 0;
}
