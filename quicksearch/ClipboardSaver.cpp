/*
 * Keeps a copy of the clipboard's formats so that its content can be put back after the clipboard
 * was used for something else. Save fills the list of records, Restore merges them into what is
 * there now, and the lookups work either on the saved list or on the live clipboard. The text
 * helpers convert between Windows-1252 in the program and UTF-8 on the clipboard.
 */
#include "quicksearch/ClipboardSaver.h"

#include <algorithm>
#include <chrono>

#include "platform/text/Cp1252.h"

namespace {

std::string Folded(std::string_view text, bool ignoreCase) {
  return ignoreCase ? platform::MakeLower1252(text) : std::string(text);
}

// The steady clock does not jump when the system time is changed, so the time budgets hold.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool CClipboardSaver::ShouldSave(const std::string&) const { return true; }

int CClipboardSaver::Save() {
  ClearSaved();
  const std::int64_t start = NowMs();
  std::size_t total = 0;
  for (const std::string& format : m_clipboard.GetFormats()) {
    // Tested between formats, so a fetch already running is not cut short. What was saved up to
    // then is kept.
    if (NowMs() - start > kSaveBudgetMs) break;
    if (!ShouldSave(format)) continue;
    CSavedFormat record;
    if (!m_clipboard.GetData(format, record.m_data)) continue;
    // Skips only this format: a smaller one later in the list may still fit under the limit.
    if (total + record.m_data.size() > kMaxSavedBytes) continue;
    total += record.m_data.size();
    record.m_nSize = static_cast<std::uint32_t>(record.m_data.size());
    record.m_strFormat = format;
    record.m_strName = format;
    m_arrSaved.push_back(std::move(record));
  }
  return 1;
}

int CClipboardSaver::Restore() {
  if (m_arrSaved.empty()) return 1;
  // SetFormats replaces the whole clipboard, so the current formats are read first and the saved
  // ones laid over them. With "a" saved as text/plain, and "b" as text/plain plus an image there
  // now, the result is "a" and the image.
  std::vector<CClipboardFormat> formats;
  const std::int64_t start = NowMs();
  for (const std::string& format : m_clipboard.GetFormats()) {
    if (NowMs() - start > kSaveBudgetMs) break;
    CClipboardFormat current;
    current.m_strFormat = format;
    if (m_clipboard.GetData(format, current.m_data)) formats.push_back(std::move(current));
  }
  for (const CSavedFormat& record : m_arrSaved) {
    auto same = std::find_if(formats.begin(), formats.end(),
                             [&](const CClipboardFormat& f) { return f.m_strFormat == record.m_strFormat; });
    if (same != formats.end()) {
      same->m_data = record.m_data;
    } else {
      formats.push_back({record.m_strFormat, record.m_data});
    }
  }
  m_clipboard.SetFormats(std::move(formats));
  return 1;
}

int CClipboardSaver::Clear() { return m_clipboard.Clear() ? 1 : 0; }

int CClipboardSaver::FindSavedFormat(std::string_view name, bool ignoreCase) const {
  // Both sides are folded the same way, here and in FindFormatByName; without ignoreCase the
  // comparison is exact.
  const std::string wanted = Folded(name, ignoreCase);
  for (std::size_t i = 0; i < m_arrSaved.size(); ++i) {
    if (Folded(m_arrSaved[i].m_strName, ignoreCase) == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool CClipboardSaver::GetSavedFormat(int index, const std::string*& data, std::uint32_t& size) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_arrSaved.size()) return false;
  // Points into the saved record without copying, so it is valid only until the list changes, as
  // in the next Save.
  data = &m_arrSaved[static_cast<std::size_t>(index)].m_data;
  size = m_arrSaved[static_cast<std::size_t>(index)].m_nSize;
  return true;
}

bool CClipboardSaver::ReadFormatData(const std::string& format, std::string& buffer) {
  buffer.clear();
  return m_clipboard.GetData(format, buffer);
}

bool CClipboardSaver::FindFormatByName(std::string_view name, std::string& format, bool ignoreCase) {
  const std::string wanted = Folded(name, ignoreCase);
  for (const std::string& candidate : m_clipboard.GetFormats()) {
    if (Folded(candidate, ignoreCase) == wanted) {
      // Hands back the owner's own spelling, because GetData is then asked for that name and not
      // for the caller's. Without a match `format` is left alone.
      format = candidate;
      return true;
    }
  }
  return false;
}

bool CClipboardSaver::ReadFormatDataByName(std::string_view name, std::string& buffer, bool ignoreCase) {
  std::string format;
  return FindFormatByName(name, format, ignoreCase) && ReadFormatData(format, buffer);
}

bool CClipboardSaver::IsFormatAvailableByName(std::string_view name, bool ignoreCase) {
  std::string format;
  return FindFormatByName(name, format, ignoreCase);
}

bool CClipboardSaver::IsFormatAvailable(const std::string& format) {
  const std::vector<std::string> formats = m_clipboard.GetFormats();
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::string CClipboardSaver::GetText() {
  std::string utf8;
  if (!IsFormatAvailable(kClipboardTextFormat) || !m_clipboard.GetData(kClipboardTextFormat, utf8)) return {};
  const std::size_t nul = utf8.find('\0');
  // Some owners include a terminating NUL in the data; "abc" followed by NUL and more bytes
  // becomes "abc".
  if (nul != std::string::npos) utf8.resize(nul);
  // Reading takes the text away: the clipboard is emptied, but only after the data has arrived.
  Clear();
  return platform::Utf8To1252(utf8);
}

void CClipboardSaver::SetText(std::string_view text) {
  Clear();
  // Converted on the way out, so the byte FC ("ü") is offered as C3 BC.
  m_clipboard.SetFormats({{kClipboardTextFormat, platform::Cp1252ToUtf8(text)}});
}
