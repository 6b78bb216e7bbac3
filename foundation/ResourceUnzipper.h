#pragma once
// Writes out a program (or other file) that this program carries as a
// zipped resource, filling fixed-width text slots in it on the way.
//
// A slot is a unique run of plain characters in the carried file (the
// placeholder); it is overwritten with a value of exactly its length, blanks
// filling up a shorter value, and the carried program trims the blanks when
// it reads the slot back. The file is written to a temporary name beside the
// target and renamed over it, so a running copy of the old file keeps working.
#include <string>
#include <string_view>
#include <vector>

class CResourceUnzipper {
 public:
  CResourceUnzipper() = default;
  virtual ~CResourceUnzipper() = default;

  // Registers `value` for every occurrence of `placeholder`; a shorter value
  // is padded with blanks at the end to the placeholder's length. A value
  // longer than the placeholder would not fit its slot: it is refused (false,
  // nothing registered) and every Extract fails until ClearReplacements, so
  // a file with an unfilled slot is never written by mistake. An empty
  // placeholder is refused the same way.
  bool AddReplacement(const std::string& placeholder, const std::string& value);

  // Writes entry 0 of the ZIP archive carried as resource "BinariesZipped"
  // `resourceId` to `targetPath`, with every registered placeholder replaced
  // (see ApplyReplacements), creating the target's folders first. Both "\"
  // and "/" separate folders in `targetPath`. The file gets mode 0755 when it
  // is a program (by the entry's recorded mode, or for entries without one
  // when it starts like an executable), else 0644. Returns false, leaving an
  // existing target as it was, when the resource is missing or not an
  // archive, the entry cannot be read or has an unsafe name, a replacement was
  // refused, or the file cannot be written.
  bool Extract(int resourceId, const std::string& targetPath);

  // The same for archive bytes at hand; `password` opens an encrypted entry.
  bool ExtractFromArchive(std::string_view archive, const std::string& targetPath, std::string_view password = {});

  // Forgets every registered replacement (and an earlier refusal).
  void ClearReplacements();

  // Creates the folder named by every prefix of `folderPath` that ends before
  // a separator ("\" or "/"), from the left, then the whole path. Returns true
  // when the whole path is a folder afterwards.
  bool CreateDirectories(const std::string& folderPath);

  // The replacement scan over `data`: at every offset from the first byte on,
  // each placeholder in the order registered is compared with the bytes there
  // (when it lies wholly inside the data, so one ending at the last byte
  // counts) and, when equal, overwritten with its value. A replacement is seen
  // by the placeholders tried after it.
  void ApplyReplacements(std::string& data) const;

  // Why the last Extract failed (empty after a success).
  const std::string& GetLastErrorText() const { return m_lastError; }
  // The system's error code (errno) when the last Extract failed writing the
  // file, so a message can say why in its own language; 0 otherwise.
  int GetLastSystemError() const { return m_lastSystemError; }

 private:
  bool Fail(std::string reason);

  std::vector<std::string> m_placeholders;
  std::vector<std::string> m_values;  // each exactly as long as its placeholder
  bool m_refused = false;
  std::string m_lastError;
  int m_lastSystemError = 0;
};
