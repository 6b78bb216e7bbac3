/*
 * Reads an import file with the reader of its kind, reports failures through the prompts and turns
 * confirmed entries into insert items. The three steps are nested: BuildImportItems calls
 * ReadAndConfirm, which calls ReadImportFile, and the first one that fails ends the run. Entries
 * and items text are kept between calls, so each run empties them before use.
 */
#include "client/ImportModel.h"

#include "client/UserDicTexts.h"
#include "platform/text/Cp1252.h"

int ConfirmAnswerForKey(int key) {
  switch (key) {
    case 'J':
    case 'j':
    case 'Y':
    case 'y':
      return kConfirmYes;
    case 'N':
    case 'n':
      return kConfirmNo;
    default:
      return 0;
  }
}

CImportModel::CImportModel(ImportKind kind, std::string language, IClientPrompts& prompts)
    : m_kind(kind), m_language(std::move(language)), m_prompts(prompts) {}

// Static because CImportDialog needs the id for its base class before its model exists. The
// comparison is exact: "DE" with k2003 gives 1004, while "de" gives 1003.
int CImportModel::TemplateId(ImportKind kind, std::string_view language) {
  const bool german = language == "DE";
  switch (kind) {
    case ImportKind::k2000:
      return german ? 1001 : 1002;
    case ImportKind::k2003:
      return german ? 1004 : 1003;
    case ImportKind::kCsv:
      break;
  }
  return german ? 1005 : 1000;
}

std::string CImportModel::BrowseFilter() const {
  // "*" rather than "*.*": Linux file names need no dot.
  return m_kind == ImportKind::k2003 ? "userdeen.txt (userdeen.txt);;*.* (*)" : std::string();
}

std::string CImportModel::Text(std::uint32_t id) const { return UserDicText(id, m_language); }

bool CImportModel::ReadImportFile(const std::filesystem::path& file) {
  m_entries.clear();
  ImportReadResult result;
  switch (m_kind) {
    case ImportKind::k2000:
      result = Read2000ImportFile(file, m_entries);
      break;
    case ImportKind::k2003:
      result = ReadStoreImportFile(file, m_entries);
      break;
    case ImportKind::kCsv:
      result = ReadCsvImportFile(file, m_entries);
      break;
  }
  switch (result.m_status) {
    case ImportReadResult::kOk:
      return true;
    case ImportReadResult::kFileNotFound:
      // The path is converted to Windows-1252 before it is joined to the message text.
      m_prompts.Inform(Text(userdic_text::kFileNotFound) + platform::Utf8To1252(file.string()),
                       Text(userdic_text::kErrorTitle));
      break;
    case ImportReadResult::kFormatError:
      m_prompts.Inform(Text(userdic_text::kInvalidFile), Text(userdic_text::kErrorTitle));
      break;
    case ImportReadResult::kInvalidLine:
      m_prompts.Inform(Text(userdic_text::kInvalidLine) + result.m_detail, Text(userdic_text::kInvalidLineTitle));
      break;
    case ImportReadResult::kReaderError:
      m_prompts.Inform(LanguagePart(result.m_detail, m_language), Text(userdic_text::kErrorTitle));
      break;
  }
  // A reader may have added entries before it failed; dropping them ensures that a failure leaves
  // none behind.
  m_entries.clear();
  return false;
}

bool CImportModel::ReadAndConfirm(const std::filesystem::path& file, const Confirm& confirm) {
  // The short circuit matters: the user is not asked about a file that could not be read.
  return ReadImportFile(file) && confirm(m_entries);
}

bool CImportModel::BuildImportItems(const std::filesystem::path& file, const Confirm& confirm) {
  // Cleared before reading, so that a failed or declined run cannot leave the items of an earlier
  // one.
  m_itemsText.clear();
  if (!ReadAndConfirm(file, confirm)) return false;
  m_itemsText = BuildInsertItems(m_entries);
  return true;
}
