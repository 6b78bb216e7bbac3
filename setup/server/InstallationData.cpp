/*
 * Reads the medium's setup.ini and its two selection files, then passes the values to the
 * installer. Load fills the members and ApplyTo hands them over. A failed Load may already have
 * stored values from earlier lines, so its result has to be checked before ApplyTo.
 */
#include "setup/server/InstallationData.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/ini/IniReader.h"
#include "setup/server/ServerInstaller.h"

namespace {

constexpr std::uintmax_t kMaxSelectionBytes = 1 << 20;

// A block of exactly 1,048,576 bytes is still read. The size is tested first, so a larger file is
// never loaded into memory.
std::optional<std::string> ReadBlock(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path file = platform::PathForReading(path);
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::string bytes;
  if (ec || size > kMaxSelectionBytes || !platform::ReadWholeFile(file, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

bool CInstallationData::Load(const std::string& mediaFolder, std::string& error) {
  const std::string ini = JoinPath(mediaFolder, "setup.ini", true);
  const std::optional<std::vector<std::string>> lines =
      platform::ReadIniSection(platform::PathForReading(ini), "Setup");
  if (!lines) {
    error = "the installation data " + ini + " cannot be read";
    return false;
  }
  for (const std::string& line : *lines) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::int64_t value = LeadingNumber(std::string_view(line).substr(equals + 1), INT32_MAX, NumberRule::kAtol);
    if (key == "Edition") {
      if (value < 1 || value > 3) {
        error = "the installation data names the unknown edition " + line.substr(equals + 1);
        return false;
      }
      m_edition = static_cast<std::uint16_t>(value);
    } else if (key == "Update") {
      m_update = value != 0;
    } else if (key == "Dictionary") {
      // A negative number becomes 0 instead of wrapping to a large unsigned value.
      // DictionaryFolderName has no name for 0, so CInstallFilesStep then reports an unknown
      // dictionary.
      m_dictionaryNumber = value > 0 ? static_cast<unsigned>(value) : 0;
    }
  }
  // A selection file that cannot be read is no error here; its block just stays absent.
  m_selectionDE = ReadBlock(JoinPath(mediaFolder, "dict/Kelmorad2012DE.DIC", true));
  m_selectionEN = ReadBlock(JoinPath(mediaFolder, "dict/Kelmorad2012EN.DIC", true));
  return true;
}

void CInstallationData::ApplyTo(CServerInstaller& installer) const {
  installer.SetEdition(m_edition);
  installer.SetUpdate(m_update);
  installer.SetDictionaryNumber(m_dictionaryNumber);
  installer.SetSelectionData(m_selectionDE, m_selectionEN);
}
