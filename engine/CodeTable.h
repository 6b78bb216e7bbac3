#pragma once
// CCodeTable: the dictionary's byte-pair style text compressor.
//
// A table is a list of up to 256 entries, each binding one code byte to a
// short byte sequence (1 to 11 bytes). Compression replaces sequences by their
// code bytes, entry after entry in list order; expansion restores them. A
// sequence may hold the code bytes of earlier entries, so one code byte can
// stand for a long text.
//
// A list is well formed when its code bytes are pairwise different, no code
// byte occurs in the texts the table compresses, and every sequence holds code
// bytes of earlier entries only. For such a list Expand(Compress(x)) == x.
// AddEntry refuses what it can see is wrong (a used code, a sequence holding
// its own code, a bad length, a full table); that a code never occurs in the
// texts is up to the writer of the texts (see IsCode).
//
// An empty table compresses and expands every text to itself. The dictionary
// texts carry their terminating NUL (length + 1), so compressed and expanded
// texts stay NUL-terminated.
//
// Tables are filled and built once during set-up and only read afterwards;
// the const operations may then run in any number of threads at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CCodeTable {
 public:
  static constexpr int kMaxEntries = 256;
  static constexpr std::size_t kMaxSequenceLength = 11;
  // Work size for building the expansion of one code byte; an expansion never
  // grows beyond it (the stored expansion lengths are 16-bit).
  static constexpr std::size_t kExpansionWorkSize = 65535;

  // An empty table: no entries, every byte stands for itself, the (empty)
  // expansion table is current.
  CCodeTable() = default;
  CCodeTable(const CCodeTable&) = delete;
  CCodeTable& operator=(const CCodeTable&) = delete;

  // Appends the entry (code, sequence) at the end of the list and marks the
  // expansion table stale. Returns false, changing nothing, when the table
  // already holds 256 entries, the sequence is empty or longer than 11 bytes,
  // an earlier entry has the same code, or the sequence holds its own code.
  bool AddEntry(unsigned char code, std::string_view sequence);

  // Compresses the `length` bytes at `source` into `destination` (capacity
  // `capacity` bytes; it may be `source` itself). Each entry, in list order,
  // makes one left-to-right pass over the text so far and replaces every
  // occurrence of its sequence by its code byte. Returns the compressed
  // length; 0, with nothing written, when `capacity` < `length`.
  std::size_t Compress(const unsigned char* source, std::size_t length, unsigned char* destination,
                       std::size_t capacity) const;

  // Expands the `length` coded bytes at `coded` into `destination` (capacity
  // `capacity` bytes; it must not overlap `coded`). Returns the number of
  // bytes written. An expansion longer than `capacity` is cut: the first
  // capacity - 1 bytes followed by a NUL are written (the text stays
  // terminated), the result is `capacity` and `*truncated`, when given, is set
  // (it is cleared otherwise). With a current expansion table this is one
  // look-up per byte; on a stale one the entries are undone pass by pass from
  // the last to the first, with the same result for a well-formed list.
  std::size_t Expand(const unsigned char* coded, std::size_t length, unsigned char* destination,
                     std::size_t capacity, bool* truncated = nullptr) const;

  // Computes the complete expansion of every code byte and marks the
  // expansion table current. Run it after the last AddEntry.
  void BuildExpansionTable();

  // Expands the `length` bytes at `buffer` in place with the entries from
  // index `lastIndex` down to the first: each entry's pass replaces every
  // occurrence of its code byte by its sequence. The text grows up to
  // `capacity` bytes; what would lie beyond is dropped (the kept part is
  // exact). `length` receives the new length. Returns false when something
  // was dropped.
  bool ExpandFrom(int lastIndex, unsigned char* buffer, std::size_t& length,
                  std::size_t capacity) const;

  // The number of entries, and entry `index` (0 <= index < GetCount()).
  int GetCount() const { return m_count; }
  unsigned char GetCode(int index) const { return m_entries[index].code; }
  std::string_view GetSequence(int index) const;

  // True when `byte` is the code of an entry: such a byte must not occur in a
  // text that this table compresses.
  bool IsCode(unsigned char byte) const { return m_isCode[byte]; }

  // True while the expansion table matches the entries.
  bool IsExpansionTableCurrent() const { return m_expansionCurrent; }

  // Convenience for whole texts: Compress(text) and the expansion of `coded`
  // cut at `capacity` bytes (sets `*truncated` as Expand does).
  std::string Compress(std::string_view text) const;
  std::string Expand(std::string_view coded, std::size_t capacity, bool* truncated = nullptr) const;

 private:
  struct Entry {
    unsigned char code = 0;
    unsigned char length = 0;
    std::array<unsigned char, kMaxSequenceLength> bytes{};
  };

  std::size_t ExpandByPasses(const unsigned char* coded, std::size_t length, unsigned char* destination,
                             std::size_t capacity, bool* truncated) const;

  std::array<Entry, kMaxEntries> m_entries{};
  int m_count = 0;
  // The complete expansion of each code byte; empty for bytes that are no code.
  std::array<std::string, 256> m_expansions{};
  std::array<bool, 256> m_isCode{};
  bool m_expansionCurrent = true;
};

// The built-in code lists. Appends to each table that is given (null ones are
// skipped), in the order germanText, germanSearch, otherText, otherSearch:
//   germanText   (145 entries) entry texts of engines with the language id "DE"
//   otherText    (137 entries) entry texts of all other engines
//   germanSearch  (50 entries) search words of engines with the id "DE" or "GER"
//   otherSearch   (74 entries) search words of all other engines
// The tables' expansion tables are left stale; build them afterwards.
//
// Each list is a fixed sequence of (code byte, text) rows in ascending order of
// code. A row's stored sequence is its text compressed with the rows before
// it, so sequences only ever hold earlier codes ("ing" is stored as the code of
// "in" followed by "g"). Sequences are 1 to 8 bytes long.
//
// Code bytes and the characters left to the texts:
//   entry texts, "DE" (145 codes): the bytes 1-31, # < > @ \ ^ _ ` and 127,
//     0x80-0xBF except the four below, and 0xC0-0xFF except the letters below.
//     Texts may hold, besides the ASCII letters: the blank, the digits,
//     ! " $ % & ' ( ) * + , - . / : ; = ? [ ] { | } ~, the euro sign (0x80),
//     the en dash (0x96), the section sign (0xA7), the degree sign (0xB0) and
//     the letters ä ö ü Ä Ö Ü ß é è ê à â ç ô ñ á ó í ú.
//   entry texts, other (137 codes): the same codes except # @ _ and
//     É ë î ï û, which texts may hold in addition.
//   search words (capital letters only): "DE"/"GER" the bytes 1-50; others
//     1-64 and 91-100 (digits, punctuation, the blank and "a" to "d").
// A dictionary compiler that loads these lists must keep every other byte out
// of the texts it compresses (CCodeTable::IsCode tells which).
void LoadStaticCodeTables(CCodeTable* germanText, CCodeTable* otherText, CCodeTable* germanSearch,
                          CCodeTable* otherSearch);
