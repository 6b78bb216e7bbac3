/*
 * Unpacks the first entry of a ZIP archive into memory, overwrites placeholders there with values
 * of equal length, and writes the result to disk atomically. Replacements have to be registered
 * before extraction; they are held in two vectors paired by index and stay in force for later
 * extractions until cleared. Extract only looks up the resource and passes its bytes to
 * ExtractFromArchive. There each step that fails records its reason through Fail and ends the run,
 * so the target is not touched until the complete contents are ready.
 */
#include "foundation/ResourceUnzipper.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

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
  // A recorded mode decides alone: 0644 has no execute bit, so even an ELF file with that mode is
  // not marked executable.
  if (info.unixMode != 0) return (info.unixMode & 0111) != 0;
  // The literal is split because "E" is a hex digit and would otherwise be read as part of the \x
  // escape.
  return data.starts_with("\x7F" "ELF") || data.starts_with("#!");
}

}  // namespace

bool CResourceUnzipper::AddReplacement(const std::string& placeholder, const std::string& value) {
  if (placeholder.empty() || value.size() > placeholder.size()) {
    // The refusal outlasts this call, so a caller that ignores the result still cannot extract
    // with a slot unfilled.
    m_refused = true;
    return false;
  }
  m_placeholders.push_back(placeholder);
  std::string padded = value;
  // Equal length lets ApplyReplacements overwrite in place without shifting offsets, and its
  // memcpy relies on the value having that many bytes.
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
  // Same result as trying every placeholder, in order, at every offset, but
  // only the offsets where one occurs are visited: the next occurrence of each
  // placeholder is kept and looked for again only where a replacement wrote.
  const std::size_t n = data.size();
  const std::size_t count = m_placeholders.size();
  // As the largest size_t it sorts after every real offset, so the minimum below is the next
  // occurrence, and as a limit it means "to the end".
  constexpr std::size_t kNone = std::string::npos;
  // The first occurrence of placeholder `i` starting in [from, before).
  const auto find = [&](std::size_t i, std::size_t from, std::size_t before) -> std::size_t {
    const std::string& placeholder = m_placeholders[i];
    if (from >= n || from >= before || placeholder.size() > n - from) return kNone;
    // The last permitted start is before - 1, so the search may run one placeholder length from
    // there: with before 10 and length 4 it ends at 13. Testing against n first avoids overflow
    // when before is kNone.
    const std::size_t end = before >= n ? n : std::min(n, before - 1 + placeholder.size());
    if (end - from < placeholder.size()) return kNone;
    const void* hit = ::memmem(data.data() + from, end - from, placeholder.data(), placeholder.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : kNone;
  };
  std::vector<std::size_t> next(count);
  for (std::size_t i = 0; i < count; ++i) next[i] = find(i, 0, kNone);
  // Each new offset is searched for from q + 1 on, so q grows every round and the loop ends even
  // if a value contains its own placeholder.
  for (;;) {
    const std::size_t q = count == 0 ? kNone : *std::min_element(next.begin(), next.end());
    if (q == kNone) break;
    std::size_t written = q;  // end of the bytes written at q
    // Every placeholder is tried at q, not just the one found there, since an earlier replacement
    // may have created it: with "AB" to "CD" and then "CD" to "EF", "AB" ends as "EF".
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& placeholder = m_placeholders[i];
      if (placeholder.size() <= n - q && std::memcmp(data.data() + q, placeholder.data(), placeholder.size()) == 0) {
        std::memcpy(data.data() + q, m_values[i].data(), placeholder.size());
        written = std::max(written, q + placeholder.size());
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (next[i] != kNone && (next[i] <= q || next[i] < written)) {
        next[i] = find(i, q + 1, kNone);  // passed, or read before it was written over
      } else {
        // Bytes from written on are unchanged, so only starts between q and written can be new:
        // for q 10 and written 14, those are 11 to 13.
        const std::size_t inside = find(i, q + 1, written);  // one the writing made
        if (inside != kNone) next[i] = inside;
      }
    }
  }
}

bool CResourceUnzipper::CreateDirectories(const std::string& folderPath) {
  const std::string path = WithSlashes(folderPath);
  if (path.empty()) return false;
  std::error_code error;
  // Starting at 1 skips a leading slash, which would give an empty prefix: "/a/b" creates "/a",
  // then "/a/b".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::filesystem::create_directory(path.substr(0, slash), error);
  }
  std::filesystem::create_directory(path, error);
  // Errors from the single steps are ignored, since a prefix may already exist; only this final
  // test decides.
  return std::filesystem::is_directory(path, error);
}

bool CResourceUnzipper::Fail(std::string reason) {
  m_lastError = std::move(reason);
  return false;
}

bool CResourceUnzipper::Extract(int resourceId, const std::string& targetPath) {
  // Reset here too, because a missing resource returns before ExtractFromArchive could clear an
  // older code.
  m_lastSystemError = 0;
  const auto archive = platform::FindResource("BinariesZipped", resourceId);
  if (!archive) return Fail("the program carries no resource " + std::to_string(resourceId));
  return ExtractFromArchive(*archive, targetPath);
}

bool CResourceUnzipper::ExtractFromArchive(std::string_view archive, const std::string& targetPath,
                                           std::string_view password) {
  m_lastError.clear();
  m_lastSystemError = 0;
  if (m_refused) return Fail("a replacement value is longer than its slot");
  if (targetPath.empty()) return Fail("no target path");

  platform::ZipReader reader;
  std::string reason = reader.OpenMemory(archive);
  if (!reason.empty()) return Fail(reason);
  platform::ZipEntryInfo info;
  if (!reader.GetEntryInfo(0, info)) return Fail("the archive is empty");
  // The entry name is only checked and never used as a path; the file goes to targetPath.
  if (!platform::IsSafeEntryName(info.name) || info.isDirectory) return Fail("unsafe entry name " + info.name);
  std::string data;
  reason = reader.ReadEntry(0, data, password);
  if (!reason.empty()) return Fail(reason);
  reader.Close();

  // Has to follow decompression, since placeholders cannot be found in compressed bytes.
  ApplyReplacements(data);

  const std::string target = WithSlashes(targetPath);
  const std::size_t slash = target.find_last_of('/');
  // A slash at position 0, as in "/tool", leaves no folder to create. The result is ignored
  // because a missing folder makes the write below fail with its own reason.
  if (slash != std::string::npos && slash > 0) CreateDirectories(target.substr(0, slash));

  platform::AtomicWriteOptions options;
  options.executable = LooksExecutable(info, data);
  options.systemError = &m_lastSystemError;
  reason = platform::WriteFileAtomically(target, data, options);
  if (!reason.empty()) return Fail(reason);
  return true;
}
