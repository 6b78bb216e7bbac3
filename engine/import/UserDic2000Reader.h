#pragma once
// CUserDic2000Reader: reads a user dictionary of the 97 and 2000 versions (the
// "star format") and pairs its German and English records by entry id. The
// client's import and the console's import both read these files through it.
//
// The file is scanned byte by byte; bytes between records are skipped. A
// record, offsets from its first byte (numbers little-endian):
//   0  2 bytes  record mark FA FA
//   2  1 byte   record length; the scan goes on at start + length (0 counts as 1)
//   3  15 bytes not read
//   18 u16      entry id
//   20 2 bytes  not read
//   22 text     language tag "GER" or "ENG" (any case), ended by a zero byte
//   26 text     the word, ended by the byte 01
//   then 1 byte 08 when a category follows, which is text ended by 01
// A text's end byte must lie within its first 257 bytes and inside the file,
// otherwise the text is empty. Texts are Windows-1252 bytes, taken unchanged.
//
// Files come from outside: every read is bounded by the buffer, and a file
// larger than kMaxFileBytes is refused before it is read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// One entry: the id and the texts of its two records.
struct CUserDic2000Entry {
  std::uint16_t m_id = 0;
  std::string m_german;
  std::string m_english;
  std::string m_category;
};

class CUserDic2000Reader {
 public:
  // The largest file ReadFile takes (old dictionaries hold a few thousand
  // words); a larger one fails as "out of memory".
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} << 20;

  CUserDic2000Reader() = default;
  CUserDic2000Reader(const CUserDic2000Reader&) = delete;
  CUserDic2000Reader& operator=(const CUserDic2000Reader&) = delete;

  // Keeps `fileName` (a file system path, UTF-8) and returns true when it
  // names an existing file; false for an empty name or a missing file.
  bool SetFileName(const std::string& fileName);

  // The text of the last failure ("German|English"); the reader's copy
  // becomes empty.
  std::string GetError();

  // Reads the whole file set by SetFileName into the entry map. False when
  // the file cannot be opened (the error text "Eingabedatei ...
  // Fehler %s!|Input file ... Error %s!" with the system's reason) or is too
  // large ("Zu wenig Speicher!|Out of memory"). A damaged file is not an
  // error: whatever records it holds are read.
  bool ReadFile();

  // Reads the records of `bytes` (the file's content) into the entry map,
  // replacing what it held. Always true.
  //
  // Pairing: the first record of an id makes the entry; a record for the
  // language the entry still lacks fills it, and its category replaces the
  // entry's (the last record decides, also with an empty one). A record for
  // a language the entry already has removes the entry, and the scan goes on.
  // A record with an empty word is skipped, and the scan goes on after it.
  bool ReadBytes(std::string_view bytes);

  // The first entry of the map (ascending id); false with 0 and empty texts
  // when the map is empty. GetNextEntry gives the following entries in turn
  // and false after the last. ReadFile and ReadBytes start the walk anew.
  bool GetFirstEntry(std::uint16_t& id, std::string& german, std::string& english, std::string& category);
  bool GetNextEntry(std::uint16_t& id, std::string& german, std::string& english, std::string& category);

  // Number of entries in the map.
  std::size_t GetCount() const { return m_entries.size(); }

 private:
  bool Deliver(std::uint16_t& id, std::string& german, std::string& english, std::string& category);

  std::string m_error;
  std::string m_fileName;
  std::map<std::uint16_t, CUserDic2000Entry> m_entries;
  std::map<std::uint16_t, CUserDic2000Entry>::const_iterator m_next = m_entries.end();
};
