#pragma once
// CEntryTextFile: the entry text file (.TRN) of a loaded set as the engine
// knows it: its path, its length and header as set-up found them, and the
// file held open for the searches (CTransFile).
//
// Set-up: SetPath, ReadLength (the index records are checked against the
// length), ProbeHeaderSize (the header the records are checked against),
// then ReadHeader once the set loaded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/FileSetFormat.h"
#include "engine/TransFile.h"

class CEntryTextFile {
 public:
  CEntryTextFile() = default;
  CEntryTextFile(const CEntryTextFile&) = delete;
  CEntryTextFile& operator=(const CEntryTextFile&) = delete;

  // The path of the set's file `file` (Windows-style, without extension):
  // in `folder` (Windows-style; empty: `programFolder`, which ends with its
  // separator) with the extension .TRN.
  void SetPath(const std::string& programFolder, const std::string& folder, const std::string& file);
  const std::string& Path() const { return m_path; }

  // Reads the file's length; false when the file cannot be opened or is
  // longer than an index offset reaches (2^31 - 1).
  bool ReadLength();
  std::int64_t Length() const { return m_length; }

  // The size of the header the file begins with now (0 when it cannot be
  // read), without keeping it.
  std::size_t ProbeHeaderSize() const;
  // Recognises the header (2006: none, 2009, 2012) and keeps its year and
  // size; false, with the year 2006 and no header, when the file cannot be
  // read. A short file holds a header when it holds all of it.
  bool ReadHeader();
  int Year() const { return m_year; }
  int HeaderSize() const { return m_headerSize; }

  // The file as a search reads it: the one held when `held` (host-driven
  // engines), else the file at the path, compared with the held one first.
  CTransFile::HandlePtr Handle(bool held);
  // Opens the file at the path again when it is another file now.
  void Reopen() { m_file.Refresh(m_path); }

 private:
  // The year of the header the file begins with; none when it cannot be read.
  std::optional<fileset::TrnYear> ReadYear() const;

  std::string m_path;
  std::int64_t m_length = 0;
  int m_year = 2006;
  int m_headerSize = 0;
  CTransFile m_file;
};
