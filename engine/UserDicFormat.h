#pragma once
// The bytes of a user-dictionary store file, in one place. Read by
// CUserDicStore::Load, written by CUserDicStore::Save (UserDicStore.cpp).
//
// Current form (all numbers little-endian):
//   offset 0  u32 magic   0x007C6E57   bytes 57 6E 7C 00
//   offset 4  u32 version 100          bytes 64 00 00 00
//   offset 8  the entries in side-A order (ascending sort key A), up to the
//             end of the file; there is no count.
// One entry:
//   id        at most 19 bytes, then a line feed (10)
//   status    2 raw bytes, 16-bit signed (may well be the byte 10)
//   word A, category A, word B, category B
//             each at most 299 bytes, then a line feed
// No field holds a line feed, a carriage return or a zero byte. A reader
// takes lines of at most 1020 bytes, so files of other writers with longer
// lines still load.
//
// Earlier form (read, never written): records of exactly 1222 bytes from
// offset 0, each field zero-terminated within its size:
//   0 id[20]   20 status (i16)   22 word A[300]   322 category A[300]
//   622 word B[300]   922 category B[300]
//
// A file is in the current form exactly when it is at least 8 bytes long and
// starts with the magic number and the version 100; every other file (an
// empty one, or one with another version) is read as earlier-form records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace userdic_format {

constexpr uint32_t kMagic = 0x007C6E57;
constexpr uint32_t kVersion = 100;
constexpr size_t kHeaderSize = 8;

constexpr char kLineEnd = '\n';
constexpr size_t kMaxIdBytes = 19;
constexpr size_t kMaxTextBytes = 299;
constexpr size_t kMaxLineBytes = 1020;

constexpr size_t kRecordSize = 1222;
constexpr size_t kRecordIdOffset = 0;
constexpr size_t kRecordIdSize = 20;
constexpr size_t kRecordStatusOffset = 20;
constexpr size_t kRecordTextSize = 300;
// Word A, category A, word B, category B.
constexpr size_t kRecordTextOffsets[4] = {22, 322, 622, 922};

// A file larger than this is not a user dictionary (10,000 entries take
// about a megabyte); it is kept aside rather than read into memory.
constexpr uint64_t kMaxFileBytes = 256ull * 1024 * 1024;

// How far one user dictionary may grow through change commands, and how many
// items one command may carry: far below what Load accepts, so a store that
// reached them still loads. A whole-dictionary import travels as one command,
// so a command may carry as many items as a dictionary may hold.
struct Bounds {
  size_t maxItemsPerCommand = 100000;
  size_t maxEntries = 100000;
  uint64_t maxFileBytes = 64ull * 1024 * 1024;
};

// Why a user word with these texts cannot be stored as it was sent; empty
// when it can. The file keeps texts of up to kMaxTextBytes bytes, and a user
// entry names a word and its translation (the clients list no other). A line
// break or a zero byte, which no text on a line of the file can hold, would
// be stored altered (CUserDicStore::AddEntry makes it a blank or nothing), so
// such a text is refused as well. The servers refuse such an item of a
// change command and store the others; a client counts by the same rule what
// they kept.
inline std::string TextsRefusal(std::string_view word, std::string_view cat, std::string_view word2,
                                std::string_view cat2) {
  for (const std::string_view text : {word, cat, word2, cat2}) {
    if (text.size() > kMaxTextBytes) return "a text longer than " + std::to_string(kMaxTextBytes) + " bytes";
    if (text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
      return "a text with a line break or a zero byte";
    }
  }
  if (word.empty() || word2.empty()) return "an empty word";
  return std::string();
}

// The id as the file keeps it: without line breaks and zero bytes, cut to
// kMaxIdBytes.
inline std::string FileSafeId(std::string_view id) {
  std::string out;
  for (char c : id) {
    if (out.size() == kMaxIdBytes) break;
    if (c != '\0' && c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

}  // namespace userdic_format
