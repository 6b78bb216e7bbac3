#pragma once
// CEntryReader: the one place the stored text of an entry is read from the
// .TRN. A reader serves one search (or one lookup): it takes the file at its
// first read and reads through a window, so that the neighbouring entries of
// a page cost one read together; the window's buffer is kept per thread
// between readers.
//
// The stored text is the entry's bytes as base64 (ReadStored), or the bytes
// themselves as a view into the window (ReadBytes).
//
// Threads: one reader belongs to one thread; several readers may read the
// same index and file at once.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EntryIndex.h"
#include "engine/EntryText.h"
#include "engine/TransFile.h"

class CEntryReader {
 public:
  // Gives the .TRN handle the reader reads through (null when the file
  // cannot be had); asked once, at the first read.
  using FileSource = std::function<CTransFile::HandlePtr()>;
  // Reads entries of `index` (which must outlive the reader) from the file
  // `source` gives, whose entry texts begin after `headerSize` bytes.
  // `trace`, when set, gets the steps; `path` names the file in them.
  CEntryReader(const CEntryIndex& index, std::int64_t headerSize, FileSource source, EntryTrace trace = {},
               std::string_view path = {});
  // Gives the window's buffer back to the thread's spare.
  ~CEntryReader();
  CEntryReader(const CEntryReader&) = delete;
  CEntryReader& operator=(const CEntryReader&) = delete;

  // Reads everything up to the entry's end.
  static constexpr std::int64_t kAll = std::numeric_limits<std::int64_t>::max();

  // The bytes of the entry at `position`, a view into the window valid
  // until the next read; false when the position is out of range or the
  // entry cannot be read. `direction` (+1, -1) says which way the caller
  // walks and `ahead` how many entries it may still take: the window
  // reaches that far that way, within its size. `ahead` 0 reads the entry
  // alone.
  bool ReadBytes(int position, int direction, std::int64_t ahead, std::string_view& bytes);
  // The same as the stored text (base64); empty when it cannot be read.
  std::string ReadStored(int position, int direction = 1, std::int64_t ahead = kAll);

 private:
  void Trace(std::string_view text) const {
    if (m_trace) m_trace(std::string(text));
  }
  // Fills the window with the stretch from `begin` (`length` bytes) and
  // what lies ahead of it; false when not even the entry could be read.
  bool Fill(int position, std::int64_t begin, std::int64_t length, int direction, std::int64_t ahead);

  const CEntryIndex& m_index;
  std::int64_t m_headerSize;
  FileSource m_source;
  EntryTrace m_trace;
  std::string_view m_path;
  bool m_taken = false;                      // the file was asked for
  CTransFile::HandlePtr m_file;
  std::int64_t m_start = 0;                  // file offset of m_bytes[0]
  std::size_t m_size = 0;                    // bytes held
  std::unique_ptr<unsigned char[]> m_bytes;  // taken at the first read, never zero-filled
};
