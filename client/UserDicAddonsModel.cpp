/*
 * Turns the dictionary rows into CSV bytes and passes them on in one of three ways: to a file the
 * user chose, to a mail program as an attachment, or to the program that opens the file. The mail
 * and spreadsheet paths both go through ExportToTempFile first and stop when it fails. Temporary
 * folders are kept in m_folders, so they outlast the call that wrote them. The mail answer comes
 * through a callback that may run after the model is gone, so it checks a weak pointer before
 * using the model.
 */
#include "client/UserDicAddonsModel.h"

#include <sys/wait.h>

#include "client/UserDicTexts.h"
#include "client/shared/PrivateTempFile.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Cp1252.h"

bool CUserDicAddonsPlatform::WritePrivateTempFile(const std::string& fileName, std::string_view bytes,
                                                  std::filesystem::path& path) {
  // The leading :: selects the free function; without it the name would find this member. An empty
  // result means the file was written.
  if (!::WritePrivateTempFile(fileName, bytes, path).empty()) return false;
  m_folders.Keep(path);
  return true;
}

void CUserDicAddonsPlatform::SendMail(const std::vector<std::string>& recipients, const std::string& subject,
                                      const std::string& body, const std::vector<std::filesystem::path>& attachments,
                                      std::function<void(bool sent)> done) {
  std::vector<std::string> files;
  for (const std::filesystem::path& attachment : attachments) files.push_back(platform::NativeTo1252(attachment));
  m_mail.StartMail(recipients, subject, body, files, std::move(done));
}

std::string CUserDicAddonsPlatform::GetMailSignature() { return m_mail.GetOutlookExpressSignature(); }

void CUserDicAddonsPlatform::OpenFile(const std::filesystem::path& file) {
  // An absolute path, so it can never be read as an option.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  // xdg-open may end at once or only with the program it started: its end
  // tells only that a file it could not hand on is of no use to anyone.
  // The program it starts holds the file's folder while it runs, also past
  // the client's end.
  const CFolderShares shares({file});
  const pid_t pid = platform::SpawnReaped(
      "xdg-open", {(ec ? file : absolute).string()},
      [forget = m_folders.Forgetter(file)](int status) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) forget();
      },
      shares.Descriptors());
  // A negative pid means no program was started that could read the file, so its folder is dropped
  // here.
  if (pid < 0) m_folders.Forget(file);
}

CUserDicAddonsModel::CUserDicAddonsModel(std::string language, IClientPrompts& prompts, IAddonsPlatform& platform,
                                         IUserWordsImportSink& sink)
    : m_language(std::move(language)),
      m_prompts(prompts),
      m_platform(platform),
      m_sink(sink),
      m_mailAddress(kUserDicMailAddress) {}

std::string CUserDicAddonsModel::Text(std::uint32_t id) const { return UserDicText(id, m_language); }

std::string CUserDicAddonsModel::MakeCsvExport(const std::vector<CUserWordRow>& rows) {
  std::string csv = "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n";
  for (const CUserWordRow& row : rows) {
    // Empty fields keep their quotes, so the columns do not shift: the words Haus and house
    // without categories give "Haus";"";"house";"" and CR LF.
    csv += '"' + row.m_word + "\";\"" + row.m_cat + "\";\"" + row.m_word2 + "\";\"" + row.m_cat2 + "\"\r\n";
  }
  return csv;
}

bool CUserDicAddonsModel::ExportCsv(const std::filesystem::path& path) {
  static const std::vector<CUserWordRow> kNoRows;
  // Without rows the file still gets its heading line.
  return platform::WriteFileAtomically(path, MakeCsvExport(m_rows != nullptr ? *m_rows : kNoRows)).empty();
}

void CUserDicAddonsModel::OnExportCsv(const std::filesystem::path& chosen) {
  if (chosen.empty()) return;
  const bool exported = ExportCsv(chosen);
  m_prompts.Inform(Text(exported ? userdic_text::kExportDone : userdic_text::kExportFailed),
                   Text(userdic_text::kExportTitle));
}

bool CUserDicAddonsModel::ExportToTempFile(std::filesystem::path& path) {
  static const std::vector<CUserWordRow> kNoRows;
  const std::string fileName = Text(userdic_text::kCsvFileName);
  // Cleared first, so that an empty path after a failure means no path was set; the message then
  // shows the plain file name.
  path.clear();
  if (m_platform.WritePrivateTempFile(fileName, MakeCsvExport(m_rows != nullptr ? *m_rows : kNoRows), path)) {
    return true;
  }
  const std::string shown = path.empty() ? fileName : platform::NativeTo1252(path);
  m_prompts.Inform(FillPlaceholder(Text(userdic_text::kTempExportFailed), shown), Text(userdic_text::kErrorTitle));
  return false;
}

void CUserDicAddonsModel::SendByMail() {
  std::filesystem::path path;
  if (!ExportToTempFile(path)) return;
  const std::string body = Text(userdic_text::kMailBody) + m_platform.GetMailSignature();
  // Built before sending, because the callback may run when `path` is gone and Text can no longer
  // be called on this object.
  const std::string failed = FillPlaceholder(Text(userdic_text::kMailFailed), platform::NativeTo1252(path));
  m_platform.SendMail({m_mailAddress}, Text(userdic_text::kMailSubject), body, {path},
                      [this, alive = std::weak_ptr<const bool>(m_alive), late = m_platform.LatePrompts(), failed,
                       title = Text(userdic_text::kErrorTitle)](bool sent) {
                        if (sent) return;
                        // Once the dialog has closed, the client's own windows tell it.
                        IClientPrompts* prompts = alive.expired() ? late : &m_prompts;
                        if (prompts != nullptr) prompts->Inform(failed, title);
                      });
}

void CUserDicAddonsModel::OpenInSpreadsheet() {
  std::filesystem::path path;
  if (ExportToTempFile(path)) m_platform.OpenFile(path);
}

bool CUserDicAddonsModel::OnImportItems(ImportKind kind, const std::string& itemsText) {
  m_prompts.SetWaitCursor(true);
  bool handedOver = false;
  const bool sent = HandOverImport(kind, itemsText, m_sink, handedOver);
  m_prompts.SetWaitCursor(false);
  // Follows `handedOver`, not the returned value, and is not reset here: a later failed import
  // leaves an earlier true in place.
  if (handedOver) m_importSent = true;
  return sent;
}
