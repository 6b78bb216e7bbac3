/*
 * Carries out the add-ons of the user dictionary: CSV export to a chosen file, export to a
 * temporary file for mail or spreadsheet, and the handing over of imported items. The exports
 * share MakeCsvExport, and mail and spreadsheet go on only when ExportToTempFile succeeded, which
 * reports its own failures.
 */
#include "client/UserDicAddons.h"

#include "client/UserDicTexts.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Cp1252.h"

CUserDicAddons::CUserDicAddons(std::string language, IClientPrompts& prompts, IAddonsPlatform& platform,
                               IUserWordsImportSink& sink)
    : m_language(std::move(language)),
      m_prompts(prompts),
      m_platform(platform),
      m_sink(sink),
      m_mailAddress(kUserDicMailAddress) {}

std::string CUserDicAddons::Text(std::uint32_t id) const { return UserDicText(id, m_language); }

std::string CUserDicAddons::MakeCsvExport(const std::vector<CUserWordRow>& rows) {
  // Every field is quoted and lines end in CR LF: the row Haus, n, house, n becomes
  // "Haus";"n";"house";"n" below this heading.
  std::string csv = "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n";
  for (const CUserWordRow& row : rows) {
    csv += '"' + row.m_word + "\";\"" + row.m_cat + "\";\"" + row.m_word2 + "\";\"" + row.m_cat2 + "\"\r\n";
  }
  return csv;
}

bool CUserDicAddons::ExportCsv(const std::filesystem::path& path) {
  static const std::vector<CUserWordRow> kNoRows;
  // An empty result of the write means success. Without rows (null) the file still gets its
  // heading line.
  return platform::WriteFileAtomically(path, MakeCsvExport(m_rows != nullptr ? *m_rows : kNoRows)).empty();
}

void CUserDicAddons::OnExportCsv(const std::filesystem::path& chosen) {
  if (chosen.empty()) return;
  const bool exported = ExportCsv(chosen);
  m_prompts.Inform(Text(exported ? userdic_text::kExportDone : userdic_text::kExportFailed),
                   Text(userdic_text::kExportTitle));
}

bool CUserDicAddons::ExportToTempFile(std::filesystem::path& path) {
  static const std::vector<CUserWordRow> kNoRows;
  // The file name is a Windows-1252 text; file names on the disk are UTF-8.
  const std::string fileName = platform::Cp1252ToUtf8(Text(userdic_text::kCsvFileName));
  path.clear();
  if (m_platform.WritePrivateTempFile(fileName, MakeCsvExport(m_rows != nullptr ? *m_rows : kNoRows), path)) {
    return true;
  }
  // A failed write may still have set the path; the message then names it, otherwise just the file
  // name. Either is converted back to Windows-1252 for the message text.
  const std::string shown = platform::Utf8To1252(path.empty() ? fileName : path.string());
  m_prompts.Inform(FillPlaceholder(Text(userdic_text::kTempExportFailed), shown), Text(userdic_text::kErrorTitle));
  return false;
}

void CUserDicAddons::SendByMail() {
  std::filesystem::path path;
  if (!ExportToTempFile(path)) return;
  const std::string body = Text(userdic_text::kMailBody) + m_platform.GetMailSignature();
  if (!m_platform.SendMail({m_mailAddress}, Text(userdic_text::kMailSubject), body, {path})) {
    m_prompts.Inform(FillPlaceholder(Text(userdic_text::kMailFailed), platform::Utf8To1252(path.string())),
                     Text(userdic_text::kErrorTitle));
  }
}

void CUserDicAddons::OpenInSpreadsheet() {
  std::filesystem::path path;
  if (ExportToTempFile(path)) m_platform.OpenFile(path);
}

bool CUserDicAddons::OnImportItems(ImportKind kind, const std::string& itemsText) {
  m_prompts.SetWaitCursor(true);
  bool handedOver = false;
  const bool sent = HandOverImport(kind, itemsText, m_sink, handedOver);
  m_prompts.SetWaitCursor(false);
  // Set once and not cleared here, so a later import that fails does not hide an earlier one that
  // was handed over.
  if (handedOver) m_importSent = true;
  return sent;
}
