/*
 * Collects entries in memory and turns them into an archive in one pass at the end. AddEntry only
 * checks and stores; WriteToMemory hands the stored entries to libzip, lets zip_close compress
 * them into a growing buffer source, and reads that buffer back. WriteToFile builds the same bytes
 * first and then passes them to the atomic file writer. Writing leaves the entries as they are, so
 * the same writer can produce its archive again.
 */
#include "platform/zip/ZipWriter.h"

#include <zip.h>

#include <memory>
#include <mutex>

#include "platform/fs/AtomicFile.h"
#include "platform/zip/ZipReader.h"

namespace platform {

namespace {

// Drops an unfinished archive on the early returns, without writing it.
struct ArchiveDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct SourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

std::string ErrorOf(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

std::string ErrorOf(zip_source_t* source) { return zip_error_strerror(zip_source_error(source)); }

// libzip works out on its first archive opening which source commands an
// archive needs, in two unguarded statics; a thread that sees the first set
// and the second not yet gets "Read-only archive" for a new archive. So the
// first opening happens once, before any writer of ours runs.
void PrepareLibzip() {
  static std::once_flag once;
  // Failures are ignored here: the opening is wanted only for its side effect, and a real problem
  // shows up again in WriteToMemory. Other threads wait in call_once until it is done.
  std::call_once(once, [] {
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error)) {
      if (zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error)) {
        zip_discard(archive);  // frees the source too
      } else {
        zip_source_free(source);
      }
    }
    zip_error_fini(&error);
  });
}

}  // namespace

bool ZipWriter::AddEntry(const std::string& name, std::string data, const ZipEntryOptions& options) {
  if (!IsSafeEntryName(name)) return false;
  // Names are compared byte by byte, so "A.txt" and "a.txt" are two entries.
  for (const Entry& entry : m_entries) {
    if (entry.name == name) return false;
  }
  m_entries.push_back({name, std::move(data), options});
  return true;
}

std::string ZipWriter::WriteToMemory(std::string& out) const {
  out.clear();
  if (m_entries.empty()) return "an archive needs at least one entry";
  PrepareLibzip();
  zip_error_t error;
  zip_error_init(&error);
  // The buffer source receives the finished archive; keep it past zip_close.
  std::unique_ptr<zip_source_t, SourceFreer> target(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!target) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return "cannot create archive buffer: " + text;
  }
  // Two references are now held: the archive takes one and gives it up when it is closed or
  // discarded, `target` keeps the other. Without the second, the buffer would be gone before it is
  // read back.
  zip_source_keep(target.get());
  zip_t* raw = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
  if (raw == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(target.get());  // drop the extra reference taken above
    return "cannot create archive: " + text;
  }
  zip_error_fini(&error);
  std::unique_ptr<zip_t, ArchiveDiscarder> archive(raw);

  for (const Entry& entry : m_entries) {
    // The 0 means libzip neither copies nor frees the data. It reads straight from m_entries
    // during zip_close, so the entries must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive.get(), entry.data.data(), entry.data.size(), 0);
    if (data == nullptr) return "cannot add " + entry.name + ": " + ErrorOf(archive.get());
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // zip_file_add takes over the source only on success.
      zip_source_free(data);
      return "cannot add " + entry.name + ": " + ErrorOf(archive.get());
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const zip_int32_t method = entry.options.method == ZipMethod::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    // The chain stops at the first failing call, so the reported error is that call's. The mode is
    // stored as a regular file in the upper 16 bits: 0644 becomes 0100644, or 0x81A40000, which
    // ZipReader shifts back down. Time and password are set only when given.
    if (zip_set_file_compression(archive.get(), i, method, 0) != 0 ||
        zip_file_set_external_attributes(archive.get(), i, 0, ZIP_OPSYS_UNIX,
                                          (0100000u | (entry.options.unixMode & 07777)) << 16) != 0 ||
        (entry.options.modified != 0 && zip_file_set_mtime(archive.get(), i, entry.options.modified, 0) != 0) ||
        (!entry.options.password.empty() &&
         zip_file_set_encryption(archive.get(), i, ZIP_EM_TRAD_PKWARE, entry.options.password.c_str()) != 0)) {
      return "cannot set up " + entry.name + ": " + ErrorOf(archive.get());
    }
  }
  // Compression and encryption happen here, not while adding. When it fails the archive still
  // exists, and the deleter discards it.
  if (zip_close(archive.get()) != 0) return "cannot write archive: " + ErrorOf(archive.get());
  archive.release();  // zip_close freed it

  // The buffer source now holds the finished archive and is read like any other source: open, ask
  // for the size, read, close.
  if (zip_source_open(target.get()) != 0) return "cannot read archive back: " + ErrorOf(target.get());
  zip_stat_t st;
  zip_stat_init(&st);
  std::string bytes;
  if (zip_source_stat(target.get(), &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    bytes.resize(static_cast<std::size_t>(st.size));
    if (!bytes.empty() && zip_source_read(target.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) {
      zip_source_close(target.get());
      return "cannot read archive back: " + ErrorOf(target.get());
    }
  }
  zip_source_close(target.get());
  out = std::move(bytes);
  return {};
}

std::string ZipWriter::WriteToFile(const std::filesystem::path& file) const {
  std::string bytes;
  std::string reason = WriteToMemory(bytes);
  // A failed build returns before the target file is touched.
  if (!reason.empty()) return reason;
  return WriteFileAtomically(file, bytes);
}

}  // namespace platform
