#pragma once
// The replacement-text file "Kelmorad2012Comp.txt": an INI file whose section
// "CharReplacers" lists replacement pairs, one "from=to" line each:
//   - the line is split at its first "="; a line without "=" is skipped;
//     both sides are trimmed of white space;
//   - a line whose from-text or to-text holds "|" is skipped;
//   - a from-text that is a decimal number written exactly as printf's "%d"
//     prints it ("228", "-5"; not "0228", "+5" or " 5") stands for the one
//     byte of its low eight bits ("228" is the Windows-1252 "a" umlaut); any
//     other from-text, and every to-text, is taken literally;
//   - pairs keep file order; a from-text may occur more than once.
// At most 16392 bytes of the section are read.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextHelpers.h"  // ReplaceAll, which applies the pairs

inline constexpr const char* kCompFileName = "Kelmorad2012Comp.txt";
inline constexpr const char* kCompSection = "CharReplacers";
inline constexpr std::size_t kCompSectionBufferSize = 16392;

// One line of the section into its pair; false when the line is skipped.
bool ParseCompLine(std::string_view line, std::string& from, std::string& to);

// The replacement pairs of a file's section, in file order.
class CCharReplacers {
 public:
  // Adds the pairs of the section of the file at `path` (a missing file adds
  // none); gives the number of bytes of the section read.
  std::size_t ReadFile(const std::string& path);
  // Replaces every occurrence of each from-text, pair after pair.
  void Apply(std::string& text) const;
  const std::vector<std::string>& FromTexts() const { return m_from; }
  const std::vector<std::string>& ToTexts() const { return m_to; }

 private:
  std::vector<std::string> m_from;
  std::vector<std::string> m_to;
};

// The per-user switch "ReplaceCompTexts" (Settings under the product key; the
// machine's value counts when the user has none), as a search asks for it on
// every request. Reading it costs two registry transactions, so the answer is
// kept and read again only when one of the two registry hive files changed:
// another inode, size or modification time, or another change counter (the
// database header counts every committed write). Thread-safe.
class CReplaceCompSwitch {
 public:
  CReplaceCompSwitch() = default;
  ~CReplaceCompSwitch();
  CReplaceCompSwitch(const CReplaceCompSwitch&) = delete;
  CReplaceCompSwitch& operator=(const CReplaceCompSwitch&) = delete;

  bool IsOn();

 private:
  struct HiveState {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint32_t counter = 0;
    bool operator==(const HiveState&) const = default;
  };
  // A hive file held open for reading its change counter.
  struct HeldHive {
    int fd = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
  };
  HiveState ReadState(HeldHive& held, bool user);
  bool StatesChanged(HiveState& user, HiveState& machine);

  std::mutex m_mutex;
  bool m_known = false;
  bool m_on = false;
  HiveState m_user, m_machine;
  HeldHive m_heldUser, m_heldMachine;
};
