#pragma once
// CClipboardSaver: keeps a copy of everything on the clipboard so that the
// user's content survives the tool's own use of it (the probe text and
// Ctrl+C of a capture, the translation and Ctrl+V of a paste-back), and a few
// small clipboard services.
//
// Formats are names (MIME types or X11 targets); every format has one, so the
// saved record's name is its format. On X11 every format is plain bytes, so
// images are saved too. A save is bounded: it stops taking formats after
// kSaveBudgetMs (each fetch from an unresponsive owner ends by itself after
// the toolkit's own limit of a few seconds) and keeps at most kMaxSavedBytes.
// After Restore this program owns the clipboard and serves the restored
// formats for as long as it runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quicksearch/Clipboard.h"

class CClipboardSaver {
 public:
  static constexpr std::int64_t kSaveBudgetMs = 2000;
  static constexpr std::size_t kMaxSavedBytes = std::size_t{64} << 20;

  // One saved format.
  struct CSavedFormat {
    std::uint32_t m_nSize = 0;  // bytes of data
    std::string m_data;
    std::string m_strFormat;
    std::string m_strName;      // the format's name (the format itself)
  };

  // `clipboard` must outlive the saver.
  explicit CClipboardSaver(IClipboard& clipboard) : m_clipboard(clipboard) {}
  virtual ~CClipboardSaver() = default;
  CClipboardSaver(const CClipboardSaver&) = delete;
  CClipboardSaver& operator=(const CClipboardSaver&) = delete;

  // Replaces the saved records with a copy of the clipboard's formats that
  // ShouldSave accepts, in the clipboard's order (bounded as above). A
  // format that cannot be fetched is left out. Returns 1.
  virtual int Save();
  // Puts every saved record back without emptying the clipboard first: a
  // saved format replaces that format where the clipboard has it and is
  // added where not; the other formats stay. The records stay and can be
  // restored again. With no records nothing changes. Returns 1.
  virtual int Restore();
  // Empties the clipboard; 0 when it could not.
  virtual int Clear();

  // Index of the first record named `name` (both lower-cased first with
  // `ignoreCase`), or -1.
  virtual int FindSavedFormat(std::string_view name, bool ignoreCase) const;
  // The record at `index` (still owned by the saver); false outside the records.
  virtual bool GetSavedFormat(int index, const std::string*& data, std::uint32_t& size) const;
  // A copy of the clipboard's bytes of `format`; false when absent.
  virtual bool ReadFormatData(const std::string& format, std::string& buffer);
  // ReadFormatData of the format FindFormatByName finds; false when none.
  virtual bool ReadFormatDataByName(std::string_view name, std::string& buffer, bool ignoreCase);
  virtual bool IsFormatAvailableByName(std::string_view name, bool ignoreCase);
  virtual bool IsFormatAvailable(const std::string& format);
  // The clipboard's first format named `name` (with `ignoreCase` compared
  // lower-cased); false when none.
  virtual bool FindFormatByName(std::string_view name, std::string& format, bool ignoreCase);
  // The plain text (Windows-1252, up to its first NUL), or "" when there is
  // none; the clipboard is emptied after a read.
  virtual std::string GetText();
  // Empties the clipboard and puts `text` (Windows-1252) on it as plain text.
  virtual void SetText(std::string_view text);
  // Frees every record.
  virtual void ClearSaved() { m_arrSaved.clear(); }
  // Whether Save takes `format`: every format (a derived class may leave some out).
  virtual bool ShouldSave(const std::string& format) const;

  const std::vector<CSavedFormat>& GetSaved() const { return m_arrSaved; }
  IClipboard& GetClipboard() { return m_clipboard; }

 private:
  IClipboard& m_clipboard;
  std::vector<CSavedFormat> m_arrSaved;
};
