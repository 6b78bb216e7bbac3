#pragma once
// The secrets of a dictionary file set: the archive password of the .IDS,
// .SWA, .KAT and .BSF archives, the content key with which every entry text
// is enciphered, and the constant of the .DIC check value. They are settings,
// not part of the program: a key file ships beside the file set and this one
// provider reads it. Nothing here ever writes a key to a log or a message.
//
// Key file (kKeyFileName, in the folder of the file set): text lines
// "name=value"; empty lines and lines starting with "#" are ignored.
//   ArchivePassword=<printable ASCII, no blanks>
//   ContentKey=<printable ASCII, no blanks>
//   CheckConstant=<8 hexadecimal digits>
// The dictionary compiler writes one with random values for each set it makes
// (tools/dictc), readable by its owner only.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

class CDictionaryKeys {
 public:
  static constexpr const char* kKeyFileName = "Kelmorad.key";

  CDictionaryKeys() = default;

  // Reads the key file. Returns false (and leaves the keys empty) when it is
  // missing, unreadable, or lacks a valid value; `error` then says which, never
  // what a key is.
  bool Load(const std::filesystem::path& file, std::string* error = nullptr);

  // Loads the first of `files` that can be read and holds valid keys (a
  // program may find its key in more than one place). When none can: false,
  // and `unreadable` (when given) is the first of them that exists, or the
  // first one when none exists: the file to name to the user.
  bool LoadFirst(const std::vector<std::filesystem::path>& files, std::filesystem::path* unreadable = nullptr);

  // Parses the key file's text; as Load.
  bool Parse(const std::string& text, std::string* error = nullptr);

  // New random keys drawn from `random` (the compiler seeds it from the
  // system's entropy; tests may seed it with a fixed value).
  static CDictionaryKeys Generate(std::mt19937_64& random);
  // Keys from the system's entropy source.
  static CDictionaryKeys Generate();

  // The key file's text for these keys.
  std::string ToText() const;
  // Writes the key file atomically with mode 0600. Empty string on success,
  // otherwise the reason.
  std::string Save(const std::filesystem::path& file) const;

  bool IsValid() const { return !m_archivePassword.empty() && !m_contentKey.empty(); }
  const std::string& ArchivePassword() const { return m_archivePassword; }
  const std::string& ContentKey() const { return m_contentKey; }
  std::uint32_t CheckConstant() const { return m_checkConstant; }

 private:
  std::string m_archivePassword;
  std::string m_contentKey;
  std::uint32_t m_checkConstant = 0;
};
