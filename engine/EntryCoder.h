#pragma once
// CEntryCoder: turns a stored entry text (base64 of the binary form described
// in EntryText.h) into its headword and translation and back.
//
// The coder borrows what the engine sets up once: its entry-text code table
// and a CBlowfish keyed with the content key (the key comes from the
// dictionary's key file; the coder never sees or builds a key itself). It
// keeps no state between calls and uses only per-call buffers, so one coder,
// or several over the same table and cipher, may be used from any number of
// threads at once.
#include <string>
#include <string_view>

#include "engine/CodeTable.h"
#include "engine/EntryText.h"
#include "foundation/Blowfish.h"

class CEntryCoder {
 public:
  // `table`: the engine's entry-text code table with its expansion table
  // built (the German list for the language id "DE", the other list
  // otherwise, or an empty table when the data is stored uncompressed).
  // `cipher`: keyed with the content key. Both must outlive the coder.
  // `trace` receives the trace lines; empty means no tracing.
  CEntryCoder(const CCodeTable& table, const CBlowfish& cipher, EntryTrace trace = {});

  // Decodes the stored text of the entry with the search word `searchWord`
  // (needed for entries stored without a headword part) into `headword` and
  // `translation`. Returns false, with both texts empty, when the stored text
  // cannot be an entry: nothing decodes, the headword part is longer than
  // the data or not whole blocks, no whole block of translation follows, the
  // cipher has no key, or a text expands beyond its limit (10240 bytes with
  // its NUL for the headword, 12000 for the translation). A wrong key gives
  // unreadable texts, not an error.
  bool DecodeWordTrans(std::string_view searchWord, std::string_view storedText, std::string& headword,
                       std::string& translation) const;

  // The same for stored texts whose flag byte is always the plain length of
  // the headword part (up to 248): the texts of search replies, including the
  // multi-word notes. No trace lines.
  bool DecodeStoredText(std::string_view storedText, std::string& headword, std::string& translation) const;

  // Encodes `headword` and `translation` into `storedText` (always with an
  // explicit headword part). Returns false, leaving `storedText` unchanged,
  // when a text cannot be stored: it holds a NUL or a code byte of the table,
  // it exceeds its limit, the headword part would exceed 248 bytes, or the
  // cipher has no key. The caller that writes the entry text file must also
  // keep the headword part below 128 bytes (kMaxPlainHeadwordPart).
  bool EncodeWordTrans(std::string_view headword, std::string_view translation, std::string& storedText) const;

  // Marks `pattern1` in the headword of the stored text, or `pattern2` when
  // the first marks nothing (MarkLikePattern), and stores the entry again
  // with its explicit headword. Returns whether something was marked. When
  // the marked headword no longer fits, the entry is stored unmarked (result
  // false); a stored text that does not decode stays as it is.
  bool MarkLikePatternEncoded(std::string_view searchWord, std::string& storedText, std::string_view pattern1,
                              std::string_view pattern2) const;

 private:
  bool Decode(std::string_view storedText, const std::string_view* searchWord, std::string& headword,
              std::string& translation, bool& derived) const;

  const CCodeTable& m_table;
  const CBlowfish& m_cipher;
  EntryTrace m_trace;
};
