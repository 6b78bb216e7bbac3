#pragma once
// Readers of the user dictionaries of older versions, shared by the client's
// imports and the console's: store files of the 2003-2012 versions (current
// form and earlier 1222-byte records, see engine/UserDicFormat.h), CSV text
// files and the 97/2000 star format (through CUserDic2000Reader), and the
// insert items an import sends.
//
// A reader turns one file into entries (German word and category, English
// word and category) and says what went wrong as an ImportReadResult; the
// caller shows its own message for it. Files come from outside: every offset
// and length is checked, a file larger than kMaxImportFileBytes is refused,
// and a damaged file either reads cleanly or fails as a whole (no entry
// is kept then). Texts are Windows-1252 bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One imported word pair.
struct CImportEntry {
  std::string word;   // German word
  std::string cat;    // German category
  std::string word2;  // English word
  std::string cat2;   // English category
  bool operator==(const CImportEntry&) const = default;
};
using CImportEntryList = std::vector<CImportEntry>;

// The outcome of reading one import file.
struct ImportReadResult {
  enum Status {
    kOk,
    kFileNotFound,  // missing, unreadable or not a regular file
    kFormatError,   // a store file in neither form, a bad entry, or a file too large
    kInvalidLine,   // CSV: a line without word or word2 (m_detail: the trimmed line)
    kReaderError,   // 97/2000: the reader's "German|English" text in m_detail
  };
  Status m_status = kOk;
  std::string m_detail;
  bool Ok() const { return m_status == kOk; }
};

// The largest import file read (a store of 10,000 entries takes about a
// megabyte).
inline constexpr std::uint64_t kMaxImportFileBytes = std::uint64_t{64} << 20;

// Reads the regular file `path` whole into `bytes` (the file may shrink
// meanwhile: what is there is read). 0 on success, else the errno of the
// failure: EISDIR or EINVAL for a folder or a device, EFBIG for a file larger
// than `maxBytes`, ENOMEM when no buffer can be had.
int ReadRegularFile(const std::filesystem::path& path, std::string& bytes, std::uint64_t maxBytes);

// ReadRegularFile as a reader's result: kFormatError for a file larger than
// `maxBytes`, kFileNotFound for any other failure.
ImportReadResult ReadImportFileBytes(const std::filesystem::path& path, std::string& bytes,
                                     std::uint64_t maxBytes = kMaxImportFileBytes);

// ---- 2003-2012 store files ----

// Which ids of the earlier 1222-byte form must be at least 16 characters
// long: the client asks it of the first record only, the console of every one.
enum class StoreIdLengthRule { kFirstRecord, kEveryRecord };

// The id check: with `requireLength` the id has at least 16 characters; its
// characters 2-3, 4-5, 6-7, 8-9 and 10-11, each pair read as C's atoi reads
// (leading blanks and a sign, digits up to the first other character, 0
// without digits; characters past the id's end are absent), lie in 1..12,
// 1..31, 0..23, 0..59 and 0..59. Characters 0-1 (the year) may be anything.
bool CheckStoreImportId(std::string_view id, bool requireLength);

// Reads store file bytes into `entries` (emptied first). Current form (magic
// 0x007C6E57): the version must be 100; lines end at a line feed or at the end
// of the file and have no length limit; a truncated last entry is dropped.
// Earlier form (any other start): fewer than 1222 bytes give no entries; a
// short tail is ignored. Every entry's id must pass the check (current form:
// with the length; earlier form: as `rule` says) and word and word2 must not
// be empty, else kFormatError and no entries. Ids and statuses are not kept.
ImportReadResult ParseStoreImport(std::string_view bytes, CImportEntryList& entries,
                                  StoreIdLengthRule rule = StoreIdLengthRule::kFirstRecord);
ImportReadResult ReadStoreImportFile(const std::filesystem::path& path, CImportEntryList& entries,
                                     StoreIdLengthRule rule = StoreIdLengthRule::kFirstRecord);

// ---- CSV files ----

// The file's text as Windows-1252: a file that starts with the UTF-8
// byte-order mark, or is valid UTF-8 holding non-ASCII characters (as Linux
// tools write it), is converted (the mark dropped, characters 1252 cannot
// hold become "?"); any other file is taken as it stands.
std::string CsvTextTo1252(std::string_view bytes);

// Cuts CR, LF, tab, double quote and blank from both ends of `text`.
std::string TrimImportText(std::string_view text);

// Splits one line: the line is trimmed; word before the first ";", cat up to
// the second, word2 up to the third, cat2 after the third up to a fourth ";"
// or the end (with fewer semicolons the later fields stay empty); each field
// trimmed. False when the trimmed line is empty (`entry` untouched then).
bool SplitCsvLine(std::string_view line, CImportEntry& entry);

// Reads CSV bytes into `entries` (emptied first): one entry per line (lines
// end at LF; CR LF reads alike), lines empty after trimming are skipped. The
// first line without word or word2 gives kInvalidLine with that trimmed line
// and no entries.
ImportReadResult ParseCsvImport(std::string_view bytes, CImportEntryList& entries);
ImportReadResult ReadCsvImportFile(const std::filesystem::path& path, CImportEntryList& entries);

// ---- 97/2000 files ----

// Reads a 97/2000 file through CUserDic2000Reader into `entries` (emptied
// first), in the reader's order: in both words every CR LF becomes a blank
// and the ends are trimmed (TrimImportText); in the category every CR LF
// becomes a blank; entries lacking a word are left out; cat and cat2 both
// get the category. kFileNotFound for an empty or missing path,
// kReaderError with the reader's text when it cannot read the file.
ImportReadResult Read2000ImportFile(const std::filesystem::path& path, CImportEntryList& entries);

// ---- items ----

// The insert item of every entry, in list order, concatenated without
// separator: <userword type="insert"><word>H</word><cat>H</cat><word2>H</word2>
// <cat2>H</cat2></userword> with each H the text hex-coded, so nothing read
// from a file can form markup. No entries give the empty text.
std::string BuildInsertItems(const CImportEntryList& entries);
