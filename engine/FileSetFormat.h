#pragma once
// The bytes of a dictionary file set, in one place. A set is six files that
// share a base name F (the setups install "Kelmorad2012DE" and
// "Kelmorad2012EN"); all integers are little-endian, all texts Windows-1252.
//
// Archives (.IDS, .SWA, .KAT, .BSF): ZIP archives whose entries are enciphered
// with the traditional PKWARE encryption under the archive password of the
// key file (engine/DictionaryKeys.h). Only the first entry (index 0) is read,
// whole; its name is not looked at.
//
//   F.IDS  entry 0: n records of 12 bytes, ascending by search word:
//            int32 offset of the search word in the EXPANDED .SWA text
//            int32 offset of the category text in the .KAT entry
//            int32 offset of the entry text in .TRN, counted from the end
//                  of the .TRN header
//          n = entry size / 12. Entry texts lie back to back in .IDS order:
//          a record's length is the next record's offset minus its own (the
//          last one runs to the end of the .TRN file), 1 to kMaxRecordLength.
//   F.SWA  entry 0: the search words (sort keys, capital letters only), each
//          NUL-terminated, compressed with the search-word code table when the
//          set is made for the static code tables, plain otherwise.
//   F.KAT  entry 0: NUL-terminated category texts ("Substantiv - noun").
//   F.BSF  entry 0 (optional file):
//            list 1: NUL-terminated German descriptions, ended by an empty
//                    text or after 256 texts;
//            list 2: the English descriptions, the same way;
//            records until a sort word "<eof>": sort word\0 word\0
//                    base word\0, one byte: number in list 1, one byte:
//                    number in list 2.
//
// Plain files:
//   F.DIC  byte 0-4   kDicMagic (not read by the engine)
//          byte 5-8   int32 check value = DicCheckValue(selected count, name,
//                     check constant of the key file)
//          byte 9-24  zero (not read by the engine)
//          byte 25..  dictionary name, NUL-terminated
//          then       selection bit map: one bit per .IDS record, least
//                     significant bit of each byte first; 1 = selected.
//   F.TRN  optional header (below), then the entry texts (the binary form of
//          the entry coding) one after the other, addressed by .IDS.
//
// .TRN headers:
//   2006: none.
//   2009: 132 bytes: bytes 0..63 hold 0..63, bytes 64..67 "2009", bytes
//         68..131 hold 0..63 again.
//   2012: 196 bytes: bytes 0..95 hold 0..95, bytes 96..99 "2012", bytes
//         100..195 hold 0..95 again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fileset {

// File name extensions, appended to the base path of the set.
inline constexpr const char* kExtIndex = ".IDS";
inline constexpr const char* kExtSearchWords = ".SWA";
inline constexpr const char* kExtCategories = ".KAT";
inline constexpr const char* kExtDic = ".DIC";
inline constexpr const char* kExtBaseForms = ".BSF";
inline constexpr const char* kExtTrans = ".TRN";

inline constexpr std::size_t kIndexRecordSize = 12;

// .DIC layout.
inline constexpr char kDicMagic[5] = {'K', 'D', 'I', 'C', '\x01'};
inline constexpr std::size_t kDicCheckOffset = 5;
inline constexpr std::size_t kDicReservedOffset = 9;
inline constexpr std::size_t kDicNameOffset = 25;

// The longest entry text record: the engine's read buffer.
inline constexpr std::size_t kMaxRecordLength = 12000;
// Search words expand into at most this many bytes (without the NUL).
inline constexpr std::size_t kMaxSearchWordLength = 254;
// A plain entry keeps its padded headword below 128 bytes (the flag byte).
inline constexpr std::size_t kMaxPaddedHeadword = 120;

// .BSF: at most this many texts per description list; the end marker.
inline constexpr std::size_t kMaxDescriptions = 256;
inline constexpr const char* kBaseFormsEnd = "<eof>";

// The .TRN format years and their header sizes.
enum class TrnYear { k2006 = 2006, k2009 = 2009, k2012 = 2012 };
inline constexpr std::size_t kTrnHeader2009 = 132;
inline constexpr std::size_t kTrnHeader2012 = 196;
// How many bytes the engine reads from the start of a .TRN to find the header.
inline constexpr std::size_t kTrnHeaderProbe = 511;

// The header bytes of a format year (empty for 2006).
std::string TrnHeader(TrnYear year);

// The format year of a .TRN that begins with `head` (at most kTrnHeaderProbe
// bytes of it; fewer when the file is shorter). A header is recognised
// whenever `head` holds all of it.
TrnYear DetectTrnYear(std::string_view head);
std::size_t TrnHeaderSize(TrnYear year);

// The .DIC check value: CRC-32 of the decimal selected count, "|" and the
// dictionary name, XOR the check constant of the key file.
std::int32_t DicCheckValue(std::int32_t selectedCount, std::string_view name,
                           std::uint32_t checkConstant);

// Little-endian 32-bit integers.
inline std::int32_t ReadInt32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                   static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}
inline void AppendInt32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>((v >> 16) & 0xFF);
  out += static_cast<char>((v >> 24) & 0xFF);
}

}  // namespace fileset
