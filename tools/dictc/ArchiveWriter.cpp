/*
 * Packs one byte string into a password-protected ZIP file and reports failures as text.
 */
#include "tools/dictc/ArchiveWriter.h"

#include "platform/zip/ZipWriter.h"

namespace dictc {

std::string WriteArchive(const std::filesystem::path& file, const std::string& entryName,
                         const std::string& bytes, const std::string& password) {
  platform::ZipWriter writer;
  platform::ZipEntryOptions options;
  options.method = platform::ZipMethod::Deflated;
  options.password = password;
  if (!writer.AddEntry(entryName, bytes, options)) return "cannot add entry " + entryName;
  const std::string error = writer.WriteToFile(file);
  // An empty error passes through unchanged as success; anything else gets the file's path in
  // front.
  return error.empty() ? error : file.string() + ": " + error;
}

}  // namespace dictc
