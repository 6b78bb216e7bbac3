/*
 * Generates the headers that mark a .TRN file's format year, recognises them again and computes
 * the .DIC check value with zlib. DetectTrnYear compares with the bytes TrnHeader builds, while
 * TrnHeaderSize answers from constants that must agree with those lengths.
 */
#include "engine/FileSetFormat.h"

#include <zlib.h>

namespace fileset {
namespace {

// The length is 2 * count plus the year's digits: 64 gives 132 bytes, 96 gives 196.
std::string CountingHeader(int count, const char* year) {
  std::string header;
  for (int i = 0; i < count; ++i) header += static_cast<char>(i);
  header += year;
  for (int i = 0; i < count; ++i) header += static_cast<char>(i);
  return header;
}

}  // namespace

std::string TrnHeader(TrnYear year) {
  switch (year) {
    case TrnYear::k2009: return CountingHeader(64, "2009");
    case TrnYear::k2012: return CountingHeader(96, "2012");
    case TrnYear::k2006: break;
  }
  return {};
}

std::size_t TrnHeaderSize(TrnYear year) {
  switch (year) {
    case TrnYear::k2009: return kTrnHeader2009;
    case TrnYear::k2012: return kTrnHeader2012;
    case TrnYear::k2006: break;
  }
  return 0;
}

TrnYear DetectTrnYear(std::string_view head) {
  for (TrnYear year : {TrnYear::k2009, TrnYear::k2012}) {
    const std::string header = TrnHeader(year);
    if (head.size() >= header.size() && head.substr(0, header.size()) == header) return year;
  }
  // Also reached when `head` is too short to hold a full header.
  return TrnYear::k2006;
}

std::int32_t DicCheckValue(std::int32_t selectedCount, std::string_view name,
                           std::uint32_t checkConstant) {
  const std::string text = std::to_string(selectedCount) + "|" + std::string(name);
  // The inner call yields zlib's start value. No NUL is hashed: count 12 and name "AB" give the
  // five bytes "12|AB".
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
                          static_cast<uInt>(text.size()));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc) ^ checkConstant);
}

}  // namespace fileset
