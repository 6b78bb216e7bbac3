/*
 * Wraps a libzip archive handle for reading, with failures returned as text rather than thrown.
 * Both open calls replace the current handle, and every lookup goes through GetEntryCount, which
 * is 0 while nothing is open, so calls on a closed reader fail without touching libzip. Reading by
 * name finds the index first and then shares the path by index, which checks the directory data
 * before it unpacks.
 */
#include "platform/zip/ZipReader.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// The text belongs to the error object, so it is copied into the string before zip_error_fini
// releases it.
std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ArchiveErrorText(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  // Any second character ":" is refused, so a relative name such as "a:b" fails as well.
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find('\0') != std::string_view::npos) return false;
  // Walks the components between separators. For "a/../b" it takes "a" at 0, then ".." at 2 and
  // refuses; "a..b" is one component and passes. The "<=" lets a trailing separator yield one last
  // empty component, which is accepted.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() { Close(); }

void ZipReader::Close() {
  if (m_archive != nullptr) {
    // Discarding closes the archive without writing anything back, which is all a read-only handle
    // needs.
    zip_discard(m_archive);
    m_archive = nullptr;
  }
}

std::string ZipReader::OpenFile(const std::filesystem::path& file) {
  Close();
  int code = 0;
  // ZIP_CHECKCONS makes libzip compare the directory with the entries' local headers, so an
  // inconsistent archive fails here and not at a later read.
  m_archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (m_archive == nullptr) return "cannot open archive " + file.string() + ": " + ErrorText(code);
  return {};
}

std::string ZipReader::OpenMemory(std::string_view bytes) {
  Close();
  // libzip takes an empty buffer for an empty archive; nobody hands us one on
  // purpose. 22 bytes is the smallest archive (its end record alone).
  if (bytes.size() < 22) return "cannot open archive in memory: not a zip archive";
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return "cannot open archive in memory: " + text;
  }
  m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (m_archive == nullptr) {
    // The archive takes over the source only when opening succeeds; after a failure it is still
    // ours to free.
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return "cannot open archive in memory: " + text;
  }
  zip_error_fini(&error);
  return {};
}

std::size_t ZipReader::GetEntryCount() const {
  if (m_archive == nullptr) return 0;
  const zip_int64_t count = zip_get_num_entries(m_archive, 0);
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

bool ZipReader::GetEntryInfo(std::size_t index, ZipEntryInfo& info) const {
  if (index >= GetEntryCount()) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  // ZIP_FL_ENC_RAW gives the name as its stored bytes, the same form FindEntry compares.
  if (zip_stat_index(m_archive, index, ZIP_FL_ENC_RAW, &st) != 0) return false;
  // Reset first, so a field that libzip does not mark valid keeps its default instead of a value
  // from an earlier call.
  info = {};
  if ((st.valid & ZIP_STAT_NAME) && st.name != nullptr) info.name = st.name;
  if (st.valid & ZIP_STAT_SIZE) info.size = st.size;
  if (st.valid & ZIP_STAT_COMP_SIZE) info.compressedSize = st.comp_size;
  if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) info.encrypted = st.encryption_method != ZIP_EM_NONE;
  info.isDirectory = !info.name.empty() && info.name.back() == '/';
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(m_archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
    // Unix archivers keep the file mode in the upper 16 bits. For 0x81A40000 the shift gives
    // 0100644: the permissions are 0644 and the type bits 0100000, a regular file. A symbolic link
    // has the type 0120000.
    info.unixMode = (attributes >> 16) & 07777;
    info.isSymlink = ((attributes >> 16) & 0170000) == 0120000;
  }
  return true;
}

std::optional<std::size_t> ZipReader::FindEntry(std::string_view name) const {
  // libzip's own lookup compares names converted to UTF-8; ours are the raw
  // bytes (Windows-1252), so compare those.
  const std::size_t count = GetEntryCount();
  for (std::size_t i = 0; i < count; ++i) {
    const char* entryName = zip_get_name(m_archive, i, ZIP_FL_ENC_RAW);
    // With duplicate names the first in directory order wins.
    if (entryName != nullptr && name == entryName) return i;
  }
  return std::nullopt;
}

std::string ZipReader::ReadEntry(std::size_t index, std::string& out, std::string_view password,
                                 std::uint64_t maxSize) const {
  out.clear();
  ZipEntryInfo info;
  if (!GetEntryInfo(index, info)) return "no entry " + std::to_string(index) + " in the archive";
  if (info.size > maxSize) return "entry " + info.name + " is too large";
  if (info.encrypted && password.empty()) return "entry " + info.name + " needs a password";

  // libzip wants a NUL-terminated password, which a string_view does not promise.
  const std::string passwordText(password);
  std::unique_ptr<zip_file_t, FileCloser> file(
      info.encrypted ? zip_fopen_index_encrypted(m_archive, index, 0, passwordText.c_str())
                     : zip_fopen_index(m_archive, index, 0));
  if (!file) return "cannot read entry " + info.name + ": " + ArchiveErrorText(m_archive);

  // Grow as the data arrives instead of trusting the declared size, and read
  // to the end so that the CRC is checked.
  std::string data;
  // The reservation stops at 64 MiB, so a false size in the directory cannot claim more memory up
  // front; a larger entry grows by appending.
  data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.size, 64u << 20)));
  char chunk[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
    if (n < 0) return "cannot read entry " + info.name + ": " + zip_error_strerror(zip_file_get_error(file.get()));
    if (n == 0) break;
    // Checked before appending, so the buffer never holds more than the declared size, which was
    // already compared with maxSize.
    if (data.size() + static_cast<std::uint64_t>(n) > info.size) return "entry " + info.name + " is longer than declared";
    data.append(chunk, static_cast<std::size_t>(n));
  }
  if (data.size() != info.size) return "entry " + info.name + " is shorter than declared";
  // Assigned only after all checks, so a failed read leaves `out` empty.
  out = std::move(data);
  return {};
}

std::string ZipReader::ReadEntry(std::string_view name, std::string& out, std::string_view password,
                                 std::uint64_t maxSize) const {
  out.clear();
  const std::optional<std::size_t> index = FindEntry(name);
  if (!index) return "no entry " + std::string(name) + " in the archive";
  return ReadEntry(*index, out, password, maxSize);
}

}  // namespace platform
