/*
 * Locates the entry text file and finds out its length and header. SetPath comes first, as
 * everything else works on the path it builds. Length and header are read through that path, apart
 * from the file held open, which only Handle gives out.
 */
#include "engine/EntryTextFile.h"

#include <limits>
#include <string_view>

#include "platform/fs/WinPath.h"

void CEntryTextFile::SetPath(const std::string& programFolder, const std::string& folder, const std::string& file) {
  if (folder.empty()) {
    m_path = programFolder;
  } else {
    m_path = platform::MapWindowsPath(folder).string();
    if (m_path.back() != '/') m_path += '/';
  }
  m_path += platform::MapWindowsPath(file).string() + fileset::kExtTrans;
}

bool CEntryTextFile::ReadLength() {
  // The length is kept even when the check below fails.
  m_length = CTransFile::LengthOf(m_path);
  return m_length >= 0 && m_length <= std::numeric_limits<std::int32_t>::max();
}

std::optional<fileset::TrnYear> CEntryTextFile::ReadYear() const {
  unsigned char head[fileset::kTrnHeaderProbe];
  const std::int64_t got = CTransFile::ReadOnce(m_path, 0, head, sizeof head);
  if (got < 0) return std::nullopt;
  // Passes on only the bytes really read, so a short file is judged by what it holds.
  return fileset::DetectTrnYear(std::string_view(reinterpret_cast<const char*>(head), static_cast<std::size_t>(got)));
}

std::size_t CEntryTextFile::ProbeHeaderSize() const {
  const auto year = ReadYear();
  return year ? fileset::TrnHeaderSize(*year) : 0;
}

bool CEntryTextFile::ReadHeader() {
  const auto year = ReadYear();
  // An unreadable file and one without a header leave the same values here; only the result tells
  // them apart.
  m_year = static_cast<int>(year.value_or(fileset::TrnYear::k2006));
  m_headerSize = year ? static_cast<int>(fileset::TrnHeaderSize(*year)) : 0;
  return year.has_value();
}

CTransFile::HandlePtr CEntryTextFile::Handle(bool held) {
  return held ? m_file.Current() : m_file.Refresh(m_path);
}
