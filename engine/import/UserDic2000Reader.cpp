/*
 * Turns the bytes of a star-format dictionary into a map keyed by entry id and hands its entries
 * out one at a time. ReadFile loads the file named through SetFileName and passes its content to
 * ReadBytes, which searches for record marks and merges the records of one id. The walk goes
 * through Deliver and the shared position m_next, which a new read sets back to the first entry. A
 * failed load leaves its text in m_error until GetError takes it.
 */
#include "engine/import/UserDic2000Reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/import/ImportReaders.h"
#include "foundation/TextHelpers.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr unsigned char kMark = 0xFA;
constexpr std::size_t kIdOffset = 18;
constexpr std::size_t kTagOffset = 22;
constexpr std::size_t kWordOffset = 26;
// The scan runs while p < n - kMinRecordBytes.
constexpr std::size_t kMinRecordBytes = 22;
// A text's end byte lies within this many bytes of the field's start.
constexpr std::size_t kMaxFieldBytes = 257;
constexpr unsigned char kTagEnd = 0x00;
constexpr unsigned char kTextEnd = 0x01;
constexpr unsigned char kCategoryFollows = 0x08;

constexpr const char* kOpenFailed =
    "Eingabedatei konnte nicht ge\xF6" "ffnet werden!\nFehler %s!|Input file could not be openend!\nError %s!";
constexpr const char* kOutOfMemory = "Zu wenig Speicher!|Out of memory";

// The text of the field at `start` up to its end byte. `end` is set to the
// end byte's offset; an end byte missing within the field's bounds or the
// buffer gives the empty text and `end` = npos.
std::string_view FieldText(std::string_view bytes, std::size_t start, unsigned char endByte, std::size_t& end) {
  end = std::string_view::npos;
  if (start >= bytes.size()) return {};
  // The end byte itself counts towards the limit, so the longest text is 256 bytes: a word at 26
  // may have its end byte at 282 at the latest.
  const std::size_t limit = std::min(bytes.size(), start + kMaxFieldBytes);
  for (std::size_t i = start; i < limit; ++i) {
    if (static_cast<unsigned char>(bytes[i]) == endByte) {
      end = i;
      return bytes.substr(start, i - start);
    }
  }
  return {};
}

enum class Language { kNone, kGerman, kEnglish };

Language LanguageOfTag(std::string_view tag) {
  const std::string upper = platform::MakeUpper1252(tag);
  if (upper == "GER") return Language::kGerman;
  if (upper == "ENG") return Language::kEnglish;
  return Language::kNone;
}

}  // namespace

// A folder passes too, since stat only asks whether the path exists; ReadFile then reports it. On
// failure the earlier name stays set.
bool CUserDic2000Reader::SetFileName(const std::string& fileName) {
  struct stat info {};
  if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0) return false;
  m_fileName = fileName;
  return true;
}

std::string CUserDic2000Reader::GetError() {
  std::string error;
  error.swap(m_error);
  return error;
}

bool CUserDic2000Reader::ReadFile() {
  std::string buffer;
  const int error = ReadRegularFile(m_fileName, buffer, kMaxFileBytes);
  // Either failure leaves the map and the walk as the previous read left them, because only
  // ReadBytes clears them.
  if (error == EFBIG || error == ENOMEM) {
    m_error = kOutOfMemory;
    return false;
  }
  if (error != 0) {
    // The system's reason, at most 255 characters, in both language parts.
    std::string reason = platform::Utf8To1252(std::strerror(error));
    if (reason.size() > 255) reason.resize(255);
    m_error = kOpenFailed;
    ReplaceAll(m_error, "%s", reason);
    return false;
  }
  return ReadBytes(buffer);
}

bool CUserDic2000Reader::ReadBytes(std::string_view bytes) {
  m_entries.clear();
  m_next = m_entries.end();
  const std::size_t n = bytes.size();
  std::size_t p = 0;
  // The sizes are unsigned, so n is compared first: with n = 10 the subtraction alone would wrap
  // to a huge bound.
  while (n > kMinRecordBytes && p < n - kMinRecordBytes) {
    if (static_cast<unsigned char>(bytes[p]) != kMark || static_cast<unsigned char>(bytes[p + 1]) != kMark) {
      ++p;
      continue;
    }
    std::size_t end = 0;
    const Language language = LanguageOfTag(FieldText(bytes, p + kTagOffset, kTagEnd, end));
    if (language == Language::kNone) {
      // One byte only, because the second mark byte may be the first of a real mark, as in FA FA
      // FA.
      ++p;
      continue;
    }
    // p + 19 < n holds while p < n - 22.
    const std::uint16_t id = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[p + kIdOffset]) |
                                                        (static_cast<unsigned char>(bytes[p + kIdOffset + 1]) << 8));
    const std::string_view word = FieldText(bytes, p + kWordOffset, kTextEnd, end);
    std::string_view category;
    // The test for an empty word comes first: without an end byte `end` is npos, and end + 1 would
    // wrap to 0.
    if (!word.empty() && end + 1 < n && static_cast<unsigned char>(bytes[end + 1]) == kCategoryFollows) {
      std::size_t categoryEnd = 0;
      category = FieldText(bytes, end + 2, kTextEnd, categoryEnd);
    }
    if (!word.empty()) {
      auto found = m_entries.find(id);
      if (found == m_entries.end()) {
        CUserDic2000Entry entry;
        entry.m_id = id;
        (language == Language::kGerman ? entry.m_german : entry.m_english) = word;
        entry.m_category = category;
        m_entries.emplace(id, std::move(entry));
      } else {
        // An id removed for a repeated language leaves no trace, so a later record of that id
        // starts a new entry.
        std::string& text = language == Language::kGerman ? found->second.m_german : found->second.m_english;
        if (text.empty()) {
          text = word;
          found->second.m_category = category;
        } else {
          // Two records of one language for one id: neither can be trusted.
          m_entries.erase(found);
        }
      }
    }
    // Read as unsigned, so that a length of 200 moves the scan forward and is not taken as
    // negative.
    const unsigned char length = static_cast<unsigned char>(bytes[p + 2]);
    p += length == 0 ? 1 : length;
  }
  m_next = m_entries.begin();
  return true;
}

bool CUserDic2000Reader::Deliver(std::uint16_t& id, std::string& german, std::string& english,
                                 std::string& category) {
  // The position stays at the end here, so further calls keep returning false with cleared
  // outputs.
  if (m_next == m_entries.end()) {
    id = 0;
    german.clear();
    english.clear();
    category.clear();
    return false;
  }
  id = m_next->second.m_id;
  german = m_next->second.m_german;
  english = m_next->second.m_english;
  category = m_next->second.m_category;
  ++m_next;
  return true;
}

bool CUserDic2000Reader::GetFirstEntry(std::uint16_t& id, std::string& german, std::string& english,
                                       std::string& category) {
  m_next = m_entries.begin();
  return Deliver(id, german, english, category);
}

bool CUserDic2000Reader::GetNextEntry(std::uint16_t& id, std::string& german, std::string& english,
                                      std::string& category) {
  return Deliver(id, german, english, category);
}
