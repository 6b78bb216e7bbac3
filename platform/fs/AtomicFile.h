#pragma once
// Writing a file so that a crash, a full disk or a failing write never leaves
// it half-written: the bytes go to a temporary file beside the target, which
// is flushed to disk and then renamed over the target.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct AtomicWriteOptions {
  bool executable = false;  // mode 0755 instead of the default
  bool privateFile = false;  // mode 0600 (user data only its owner may read)
  int mode = -1;             // when 0 or more: exactly this mode (07777 bits), over the two above
  long group = -1;           // when 0 or more: the file's group (set before its mode and its bytes)
  int* systemError = nullptr;  // when given: the failing call's errno (0 after a success)
};

// Writes `bytes` to `target` atomically. Returns an empty string on success,
// otherwise a readable reason (the target is then left as it was).
std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                AtomicWriteOptions options = {});

// Copies the file `source` to `target` the same way, in pieces, so a large
// file is never held in memory: a failing read or write (a damaged source, a
// full disk) leaves the target as it was and removes the temporary file.
// Returns "" on success, otherwise a readable reason.
std::string CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                               AtomicWriteOptions options = {});

// Reads a whole file. Returns false (and leaves `out` empty) when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);

}  // namespace platform
