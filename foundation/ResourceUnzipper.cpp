#include "foundation/ResourceUnzipper.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/resources/Resources.h"
#include "platform/zip/ZipReader.h"

namespace {

std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Programs must stay runnable once written out.
bool LooksExecutable(const platform::ZipEntryInfo& info, std::string_view data) {
  if (info.unixMode != 0) return (info.unixMode & 0111) != 0;
  return data.starts_with("\x7F" "ELF") || data.starts_with("#!");
}

}  // namespace

bool CResourceUnzipper::AddReplacement(const std::string& placeholder, const std::string& value) {
  if (placeholder.empty() || value.size() > placeholder.size()) {
    m_refused = true;
    return false;
  }
  m_placeholders.push_back(placeholder);
  std::string padded = value;
  padded.resize(placeholder.size(), ' ');
  m_values.push_back(std::move(padded));
  return true;
}

void CResourceUnzipper::ClearReplacements() {
  m_placeholders.clear();
  m_values.clear();
  m_refused = false;
}

void CResourceUnzipper::ApplyReplacements(std::string& data) const {
  const std::size_t n = data.size();
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t i = 0; i < m_placeholders.size(); ++i) {
      const std::string& placeholder = m_placeholders[i];
      if (placeholder.size() <= n - p && std::memcmp(data.data() + p, placeholder.data(), placeholder.size()) == 0) {
        std::memcpy(data.data() + p, m_values[i].data(), placeholder.size());
      }
    }
  }
}

bool CResourceUnzipper::CreateDirectories(const std::string& folderPath) {
  const std::string path = WithSlashes(folderPath);
  if (path.empty()) return false;
  std::error_code error;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::filesystem::create_directory(path.substr(0, slash), error);
  }
  std::filesystem::create_directory(path, error);
  return std::filesystem::is_directory(path, error);
}

bool CResourceUnzipper::Fail(std::string reason) {
  m_lastError = std::move(reason);
  return false;
}

bool CResourceUnzipper::Extract(int resourceId, const std::string& targetPath) {
  const auto archive = platform::FindResource("BinariesZipped", resourceId);
  if (!archive) return Fail("the program carries no resource " + std::to_string(resourceId));
  return ExtractFromArchive(*archive, targetPath);
}

bool CResourceUnzipper::ExtractFromArchive(std::string_view archive, const std::string& targetPath,
                                           std::string_view password) {
  m_lastError.clear();
  if (m_refused) return Fail("a replacement value is longer than its slot");
  if (targetPath.empty()) return Fail("no target path");

  platform::ZipReader reader;
  std::string reason = reader.OpenMemory(archive);
  if (!reason.empty()) return Fail(reason);
  platform::ZipEntryInfo info;
  if (!reader.GetEntryInfo(0, info)) return Fail("the archive is empty");
  if (!platform::IsSafeEntryName(info.name) || info.isDirectory) return Fail("unsafe entry name " + info.name);
  std::string data;
  reason = reader.ReadEntry(0, data, password);
  if (!reason.empty()) return Fail(reason);
  reader.Close();

  ApplyReplacements(data);

  const std::string target = WithSlashes(targetPath);
  const std::size_t slash = target.find_last_of('/');
  if (slash != std::string::npos && slash > 0) CreateDirectories(target.substr(0, slash));

  platform::AtomicWriteOptions options;
  options.executable = LooksExecutable(info, data);
  reason = platform::WriteFileAtomically(target, data, options);
  if (!reason.empty()) return Fail(reason);
  return true;
}
