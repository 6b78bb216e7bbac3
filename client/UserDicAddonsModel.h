#pragma once
// CUserDicAddonsModel: what the add-ons dialog of the user dictionary
// (CUserDicAddonsDialog, template 178 German / 185 English) does, without
// widgets: export the user dictionary dialog's rows as a CSV file, send them
// by mail to the vendor, open them in the spreadsheet program, and hand the
// result of an import dialog on to the main dialog.
//
// CSV export (bytes written unchanged, Windows-1252, no escaping):
//   "Word";"Cat";"Word2";"Cat2" CR LF
//   "word";"cat";"word2";"cat2" CR LF        one line per row, in row order
// Every row is written, deleted ones whose deletion was not sent included.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/ImportModel.h"
#include "client/UserDicServices.h"
#include "client/UserDictionaryModel.h"
#include "client/UserWordsImport.h"
#include "client/shared/MailHelper.h"
#include "client/shared/PrivateTempFile.h"

// The system services the add-ons use.
class IAddonsPlatform {
 public:
  virtual ~IAddonsPlatform() = default;
  // Writes `bytes` as the file `fileName` (Windows-1252, a plain name) in a
  // private temporary folder (mode 0700) of the user: the file is created
  // exclusively (never through an existing file or link) with mode 0600, and
  // it stays there while the program it is handed to may read it (a mail
  // program reads it later). `path` gets the file's full path. False on any
  // failure, a failed write or close included.
  virtual bool WritePrivateTempFile(const std::string& fileName, std::string_view bytes,
                                    std::filesystem::path& path) = 0;
  // Opens the mail program with a message to `recipients` (Windows-1252
  // subject and body) carrying `attachments`, without waiting for it: `done`
  // gets false when no mail program took it, true when one did, at once or
  // later from the event loop (never once the services are gone).
  virtual void SendMail(const std::vector<std::string>& recipients, const std::string& subject,
                        const std::string& body, const std::vector<std::filesystem::path>& attachments,
                        std::function<void(bool sent)> done) = 0;
  // The user's mail signature to append to the body (empty when unknown).
  virtual std::string GetMailSignature() = 0;
  // Opens `file` in the program registered for its type; the outcome is not
  // reported.
  virtual void OpenFile(const std::filesystem::path& file) = 0;
  // The message dialogs that tell what the mail program reports after the
  // dialog that sent the mail has closed (the main window's); null: none.
  // They live as long as the services.
  virtual IClientPrompts* LatePrompts() { return nullptr; }
};

// The services of the running client: private files through
// WritePrivateTempFile (client/shared/PrivateTempFile.h), mail through
// CMailHelper (xdg-email), files opened with xdg-open; programs are started
// with argument lists, never through a shell. The private folders of the
// files are removed when the object goes (the client ends: a mail program
// may read its attachment only when the mail is sent) unless the program
// started for it still runs (the mail program, or the program xdg-open
// started, which hold the folder: it is left to the clean-up of a later
// start, see CFolderShares), and a file xdg-open could not hand on as soon
// as it has said so.
class CUserDicAddonsPlatform : public IAddonsPlatform {
 public:
  // The late messages' dialogs (LatePrompts); must outlive the object.
  void SetLatePrompts(IClientPrompts* prompts) { m_latePrompts = prompts; }
  IClientPrompts* LatePrompts() override { return m_latePrompts; }
  bool WritePrivateTempFile(const std::string& fileName, std::string_view bytes,
                            std::filesystem::path& path) override;
  void SendMail(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body,
                const std::vector<std::filesystem::path>& attachments, std::function<void(bool sent)> done) override;
  std::string GetMailSignature() override;
  void OpenFile(const std::filesystem::path& file) override;
  // The mail helper (tests shorten its wait).
  CMailHelper& MailHelper() { return m_mail; }

 private:
  IClientPrompts* m_latePrompts = nullptr;
  CMailHelper m_mail;
  CHandedOverFolders m_folders;
};

class CUserDicAddonsModel {
 public:
  // `prompts`, `platform` and `sink` must outlive the object; `language` is
  // the interface language.
  CUserDicAddonsModel(std::string language, IClientPrompts& prompts, IAddonsPlatform& platform,
                      IUserWordsImportSink& sink);
  CUserDicAddonsModel(const CUserDicAddonsModel&) = delete;
  CUserDicAddonsModel& operator=(const CUserDicAddonsModel&) = delete;

  // The dialog template: 178 for "DE", 185 otherwise.
  static int TemplateId(std::string_view language) { return language == "DE" ? 178 : 185; }

  // The rows the export, mail and spreadsheet write (the user dictionary
  // dialog's; must outlive the use). None: an empty dictionary.
  void SetRows(const std::vector<CUserWordRow>* rows) { m_rows = rows; }
  // True once an import text was handed to the main dialog during this run;
  // the user dictionary dialog then reads the user words again.
  bool ImportSent() const { return m_importSent; }
  // The vendor's address for user dictionaries (default kUserDicMailAddress).
  void SetMailAddress(std::string address) { m_mailAddress = std::move(address); }

  // The CSV file of `rows` (see above).
  static std::string MakeCsvExport(const std::vector<CUserWordRow>& rows);
  // Writes the rows' CSV file to `path` (through a temporary file renamed
  // over it). False on any failure, a failed write or close included.
  bool ExportCsv(const std::filesystem::path& path);

  // Command 1012 after the save-file dialog: `chosen` is its path (empty
  // when it was cancelled: nothing happens). Exports and reports success or
  // failure in the information dialog.
  void OnExportCsv(const std::filesystem::path& chosen);
  // Command 1051/1052: writes the CSV file named by string 10170 (German
  // "Benutzerw\xF6rterbuch.csv", English "userdic.csv") to the private
  // temporary folder and opens a mail to the vendor with it attached; a
  // failed export or mail is reported naming the file. It does not wait for
  // the mail program: a failure it reports later is shown then, by this
  // object's prompts while it lives, else by the services' LatePrompts.
  void SendByMail();
  // Command 1053/1054: the same file, opened in the spreadsheet program; a
  // failed export is reported.
  void OpenInSpreadsheet();
  // Commands 1009, 1010, 1008 after the import dialog ended with OK: hands
  // its items text on (HandOverImport) under the wait cursor. False when a
  // text could not be sent (the receiver has reported it).
  bool OnImportItems(ImportKind kind, const std::string& itemsText);

 private:
  std::string Text(std::uint32_t id) const;
  // Writes the CSV file to the private folder; reports a failure.
  bool ExportToTempFile(std::filesystem::path& path);

  std::string m_language;
  IClientPrompts& m_prompts;
  IAddonsPlatform& m_platform;
  IUserWordsImportSink& m_sink;
  const std::vector<CUserWordRow>* m_rows = nullptr;
  bool m_importSent = false;
  std::string m_mailAddress;
  // Tells late answers (the mail program's) whether this object still lives.
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
