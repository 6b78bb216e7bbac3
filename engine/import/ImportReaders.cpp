/*
 * Reads user entries from a store file, a CSV text or a file in the 2000 format into one list, and
 * turns such a list into the insert items of a changeuserwords command. The store and CSV readers
 * load the whole file through ReadImportFileBytes and hand the bytes to a parser that works on
 * memory alone. A default-made result means success, and each reader starts by emptying the list.
 * Failure leaves the list empty too, so a caller sees either what was understood or nothing.
 */
#include "engine/import/ImportReaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QUtf8StringView>
#include <cerrno>
#include <new>

#include "engine/import/UserDic2000Reader.h"
#include "engine/UserDicFormat.h"
#include "foundation/HexCodec.h"
#include "platform/automation/LocalSocket.h"
#include "platform/text/Cp1252.h"

namespace {

// The double quote is trimmed like white space, so a quoted CSV field such as "Haus" arrives as
// its bare text.
constexpr std::string_view kTrimSet = "\r\n\t\" ";
// The 12 digits of the time text plus at least four of the counter, as CUserIdCounter builds an
// id.
constexpr std::size_t kIdMinLength = 16;

ImportReadResult Failure(ImportReadResult::Status status, std::string detail = {}) {
  ImportReadResult result;
  result.m_status = status;
  result.m_detail = std::move(detail);
  return result;
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t offset) {
  // Missing bytes count as 0.
  std::uint32_t value = 0;
  // The lowest byte comes first whatever the host's order: 01 02 00 00 gives 0x0201. The cast to
  // unsigned char keeps bytes from 0x80 up from being sign-extended into the higher bits.
  for (std::size_t i = 0; i < 4; ++i) {
    if (offset + i < bytes.size()) value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return value;
}

// C's atoi over the two characters of `id` at `pos` (absent past its end).
int AtoiOfPair(std::string_view id, std::size_t pos) {
  // A position past the end yields an empty pair and so the value 0, where substr alone would
  // throw.
  const std::string_view pair = pos < id.size() ? id.substr(pos, 2) : std::string_view();
  std::size_t i = 0;
  while (i < pair.size() && (pair[i] == ' ' || (pair[i] >= '\t' && pair[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < pair.size() && (pair[i] == '+' || pair[i] == '-')) negative = pair[i++] == '-';
  int value = 0;
  while (i < pair.size() && pair[i] >= '0' && pair[i] <= '9') value = value * 10 + (pair[i++] - '0');
  return negative ? -value : value;
}

// The text of a fixed field up to its first zero byte (the whole field when
// it holds none).
std::string_view FixedFieldText(std::string_view record, std::size_t offset, std::size_t size) {
  const std::string_view field = record.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

// A line of the current form: the bytes up to the next line feed or the end;
// false when nothing is left.
bool ReadStoreLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
  // A position at the end means no line at all, while a line feed right at the position is a valid
  // empty line, such as an empty category.
  if (pos >= bytes.size()) return false;
  const std::size_t end = bytes.find(userdic_format::kLineEnd, pos);
  if (end == std::string_view::npos) {
    line = bytes.substr(pos);
    pos = bytes.size();
  } else {
    line = bytes.substr(pos, end - pos);
    pos = end + 1;
  }
  return true;
}

// An entry is an id line, two status bytes and four text lines. Data that ends inside an entry
// still counts as success: the incomplete entry is dropped and those before it are kept.
ImportReadResult ParseCurrentForm(std::string_view bytes, CImportEntryList& entries) {
  std::size_t pos = userdic_format::kHeaderSize;
  std::string_view id;
  if (!ReadStoreLine(bytes, pos, id)) return {};
  for (;;) {
    // ReadStoreLine never moves the position past the end, so this subtraction cannot wrap around.
    // The status is skipped by length, not as a line, because its two bytes may hold any value, a
    // line feed included.
    if (bytes.size() - pos < 2) return {};
    pos += 2;  // the status is not carried over
    std::string_view texts[4];
    for (std::string_view& text : texts) {
      if (!ReadStoreLine(bytes, pos, text)) return {};
    }
    // The id is checked only once the whole entry has been read, so a cut-off last entry is never
    // a format error. Both words must be there; either category may be empty.
    if (!CheckStoreImportId(id, true) || texts[0].empty() || texts[2].empty()) {
      return Failure(ImportReadResult::kFormatError);
    }
    entries.push_back({std::string(texts[0]), std::string(texts[1]), std::string(texts[2]), std::string(texts[3])});
    // Running out here is the regular end of the file.
    if (!ReadStoreLine(bytes, pos, id)) return {};
  }
}

// The earlier form is a row of records of fixed size without a header. Fewer bytes than one record
// give success with no entries.
ImportReadResult ParseEarlierForm(std::string_view bytes, CImportEntryList& entries, StoreIdLengthRule rule) {
  using namespace userdic_format;
  if (bytes.size() < kRecordSize) return {};
  // This form has no magic number to recognise it by, so the first record must carry an id of full
  // length whatever the rule says. The rule decides only about the length of the later ones.
  if (!CheckStoreImportId(FixedFieldText(bytes, kRecordIdOffset, kRecordIdSize), true)) {
    return Failure(ImportReadResult::kFormatError);
  }
  // The offset grows only while a whole record remains, so it stays within the data and the
  // subtraction cannot wrap. Bytes after the last whole record are ignored.
  for (std::size_t offset = 0; bytes.size() - offset >= kRecordSize; offset += kRecordSize) {
    const std::string_view record = bytes.substr(offset, kRecordSize);
    std::string_view texts[4];
    for (int i = 0; i < 4; ++i) texts[i] = FixedFieldText(record, kRecordTextOffsets[i], kRecordTextSize);
    const std::string_view id = FixedFieldText(record, kRecordIdOffset, kRecordIdSize);
    if (!CheckStoreImportId(id, rule == StoreIdLengthRule::kEveryRecord) || texts[0].empty() || texts[2].empty()) {
      return Failure(ImportReadResult::kFormatError);
    }
    entries.push_back({std::string(texts[0]), std::string(texts[1]), std::string(texts[2]), std::string(texts[3])});
  }
  return {};
}

std::string CrLfToBlank(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the pair becomes a blank, so "a\r\nb" turns into "a b"; a lone carriage return or line
    // feed is copied as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Returns 0 or an errno value. The bytes are empty after every error, and maxBytes is checked
// against the file's size before memory is taken for it.
int ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::uint64_t maxBytes) {
  bytes.clear();
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return errno;
  struct stat info {};
  // The open descriptor is examined, not the path, so the type and size checked here belong to the
  // very file that is read below.
  if (::fstat(fd.Get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return EFBIG;
  try {
    bytes.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  std::size_t done = 0;
  // One read may deliver less than was asked for, so it is repeated until the size found above is
  // reached. A call interrupted by a signal is simply tried again.
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return error;
    }
    // The file became shorter since its size was taken; the resize below then cuts off the part
    // that was never filled.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return 0;
}

// Reduces the errno values to the two outcomes the import reports: a file too large for the limit
// or for memory is a format error, and any other failure, a directory or missing permission
// included, counts as not found.
ImportReadResult ReadImportFileBytes(const std::filesystem::path& path, std::string& bytes, std::uint64_t maxBytes) {
  switch (ReadRegularFile(path, bytes, maxBytes)) {
    case 0:
      return {};
    case EFBIG:
    case ENOMEM:
      return Failure(ImportReadResult::kFormatError);
    default:
      return Failure(ImportReadResult::kFileNotFound);
  }
}

// Tests whether the digits after the first two characters can be a month, day, hour, minute and
// second. For 2403151230450001 the pairs read are 03, 15, 12, 30 and 45, and the id passes.
// Without the length rule a short id may pass as well: 240315 has no time, which reads as 0, but
// 2403 fails because its day is 0.
bool CheckStoreImportId(std::string_view id, bool requireLength) {
  if (requireLength && id.size() < kIdMinLength) return false;
  struct Range {
    std::size_t pos;
    int low, high;
  };
  static constexpr Range kRanges[] = {{2, 1, 12}, {4, 1, 31}, {6, 0, 23}, {8, 0, 59}, {10, 0, 59}};
  for (const Range& range : kRanges) {
    const int value = AtoiOfPair(id, range.pos);
    if (value < range.low || value > range.high) return false;
  }
  return true;
}

// The magic number selects the current form, which must then have the known version; data without
// it is tried as the earlier form.
ImportReadResult ParseStoreImport(std::string_view bytes, CImportEntryList& entries, StoreIdLengthRule rule) {
  entries.clear();
  ImportReadResult result;
  if (ReadU32(bytes, 0) == userdic_format::kMagic) {
    result = ReadU32(bytes, 4) == userdic_format::kVersion ? ParseCurrentForm(bytes, entries)
                                                            : Failure(ImportReadResult::kFormatError);
  } else {
    result = ParseEarlierForm(bytes, entries, rule);
  }
  // The parsers append as they go, so the entries read before a bad one must be removed here.
  if (!result.Ok()) entries.clear();
  return result;
}

ImportReadResult ReadStoreImportFile(const std::filesystem::path& path, CImportEntryList& entries,
                                     StoreIdLengthRule rule) {
  entries.clear();
  std::string bytes;
  ImportReadResult result = ReadImportFileBytes(path, bytes);
  return result.Ok() ? ParseStoreImport(bytes, entries, rule) : result;
}

// Text with a byte order mark is converted without the mark. Otherwise the bytes are converted
// only if they hold non-ASCII characters and are valid UTF-8: C3 A4 becomes E4, while an E4
// followed by an ASCII letter is not valid UTF-8 and stays, taken as already being 1252.
std::string CsvTextTo1252(std::string_view bytes) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    return platform::Utf8To1252(bytes.substr(kByteOrderMark.size()));
  }
  bool ascii = true;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii || !QUtf8StringView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()) {
    return std::string(bytes);
  }
  return platform::Utf8To1252(bytes);
}

std::string TrimImportText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kTrimSet);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kTrimSet);
  return std::string(text.substr(first, last - first + 1));
}

// Returns false for a line that is blank after trimming, with the entry untouched. "Haus;n;house;"
// fills word, cat and word2 and leaves cat2 empty; anything after a fourth semicolon is ignored.
bool SplitCsvLine(std::string_view line, CImportEntry& entry) {
  const std::string trimmed = TrimImportText(line);
  if (trimmed.empty()) return false;
  std::string_view rest = trimmed;
  std::string* fields[4] = {&entry.word, &entry.cat, &entry.word2, &entry.cat2};
  for (std::string* field : fields) field->clear();
  // Each field is taken only when a semicolon ends it, except cat2, which may
  // also run to the end of the line.
  for (int i = 0; i < 4; ++i) {
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      // A line without a semicolon goes whole into word. Since word2 then stays empty,
      // ParseCsvImport refuses the line.
      if (i == 0 || i == 3) *fields[i] = TrimImportText(rest);
      break;
    }
    *fields[i] = TrimImportText(rest.substr(0, semicolon));
    rest.remove_prefix(semicolon + 1);
  }
  return true;
}

// Blank lines are skipped, but a single line lacking either word ends the import; its trimmed
// text, already in 1252, goes back as the detail. A carriage return before the line feed is
// removed by the trimming.
ImportReadResult ParseCsvImport(std::string_view bytes, CImportEntryList& entries) {
  entries.clear();
  const std::string text = CsvTextTo1252(bytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    CImportEntry entry;
    if (!SplitCsvLine(line, entry)) continue;
    if (entry.word.empty() || entry.word2.empty()) {
      entries.clear();
      return Failure(ImportReadResult::kInvalidLine, TrimImportText(line));
    }
    entries.push_back(std::move(entry));
  }
  return {};
}

ImportReadResult ReadCsvImportFile(const std::filesystem::path& path, CImportEntryList& entries) {
  entries.clear();
  std::string bytes;
  ImportReadResult result = ReadImportFileBytes(path, bytes);
  return result.Ok() ? ParseCsvImport(bytes, entries) : result;
}

// Unlike the CSV import, an entry lacking either word is passed over and the rest is still taken.
ImportReadResult Read2000ImportFile(const std::filesystem::path& path, CImportEntryList& entries) {
  entries.clear();
  CUserDic2000Reader reader;
  if (!reader.SetFileName(path.string())) return Failure(ImportReadResult::kFileNotFound);
  if (!reader.ReadFile()) return Failure(ImportReadResult::kReaderError, reader.GetError());
  std::uint16_t id = 0;
  std::string german, english, category;
  for (bool more = reader.GetFirstEntry(id, german, english, category); more;
       more = reader.GetNextEntry(id, german, english, category)) {
    CImportEntry entry;
    entry.word = TrimImportText(CrLfToBlank(german));
    entry.word2 = TrimImportText(CrLfToBlank(english));
    if (entry.word.empty() || entry.word2.empty()) continue;
    entry.cat = CrLfToBlank(category);
    // An entry of this format has one category, which serves for both words.
    entry.cat2 = entry.cat;
    entries.push_back(std::move(entry));
  }
  return {};
}

// Writes no id and no status: the store's side makes the id of an insert, and ReadUserWordItem
// leaves a status that is not given at 0.
std::string BuildInsertItems(const CImportEntryList& entries) {
  std::string items;
  std::size_t size = 0;
  for (const CImportEntry& entry : entries) {
    // Hex coding doubles each text, and the markup around the four texts takes 87 characters, so
    // 108 per entry reserves enough for the string to be built without growing.
    size += 2 * (entry.word.size() + entry.cat.size() + entry.word2.size() + entry.cat2.size()) + 108;
  }
  items.reserve(size);
  for (const CImportEntry& entry : entries) {
    items += "<userword type=\"insert\"><word>";
    items += HexEncode(entry.word);
    items += "</word><cat>";
    items += HexEncode(entry.cat);
    items += "</cat><word2>";
    items += HexEncode(entry.word2);
    items += "</word2><cat2>";
    items += HexEncode(entry.cat2);
    items += "</cat2></userword>";
  }
  return items;
}
