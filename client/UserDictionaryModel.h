#pragma once
// CUserDictionaryModel: what the user dictionary dialog (CUserDictionaryDialog,
// template 168) decides, without widgets. It reads all user words once, keeps
// every edit in memory as a ready-made change item on its row, and collects
// the items when the dialog closes with OK; the main dialog sends them.
//
// The dialog shows the model: the list (GetListItems, in the model's sorted
// order, the item at GetCurSel() selected), the four edit fields
// (GetFields), Copy and Delete enabled by IsCopyDeleteEnabled. A slot hands in
// the typed edit texts with SetFields, calls the operation, and shows the
// model again. When the model moves the selection itself (an applied entry
// takes its sorted place) the dialog selects that item without calling
// OnSelChange again.
//
// Change items (H = hex-coded text; the id as the reply gave it, markup
// escaped so that a hostile id cannot form elements):
//   insert  <userword type="insert"><word>H</word><cat>H</cat><word2>H</word2><cat2>H</cat2></userword>
//   update  <userword type="update"><id>ID</id><word>H</word>...<cat2>H</cat2></userword>
//   delete  <userword type="delete"><id>ID</id></userword>
// State of a row's item: none -> update (apply) or delete; insert (a row
// added here) -> insert again on apply, withdrawn (empty) on delete.
#include <string>
#include <string_view>
#include <vector>

#include "client/UserDicServices.h"

// One user word and its pending change (empty: none).
struct CUserWordRow {
  std::string m_id;
  std::string m_word;
  std::string m_cat;
  std::string m_word2;
  std::string m_cat2;
  std::string m_change;
};

// The four edit texts (Windows-1252).
struct CUserWordFields {
  std::string m_word;
  std::string m_cat;
  std::string m_word2;
  std::string m_cat2;
  bool operator==(const CUserWordFields&) const = default;
};

// Text typed by the user (UTF-8, as the edit widget gives it) as Windows-1252:
// every character 1252 cannot hold becomes "?". `replaced`, when given, tells
// whether that happened; the dialog then writes the text back into the edit
// at once, so the user sees the "?" before anything is saved. One rule for
// every edit field of the user-word dialogs.
std::string UserTextTo1252(std::string_view utf8, bool* replaced = nullptr);

// The rows of a user-words reply
// (<xml><userwords><userword><id/><status/><word/>...</userword>...</userwords></xml>,
// texts hex-coded, the id taken as it stands), in reply order; entries with
// an empty id, word or word2 are left out.
std::vector<CUserWordRow> ParseUserWordsReply(const std::string& reply);

// The change items (see above).
std::string MakeInsertItem(const CUserWordFields& fields);
std::string MakeUpdateItem(const std::string& id, const CUserWordFields& fields);
std::string MakeDeleteItem(const std::string& id);

// The messages of an error text: without "<xml>" the whole text; otherwise
// every piece up to and including an "</xml>", a rest after the last one
// dropped. Each message is then reduced to what a person reads: the text of
// its <error> element when it is an error document, and of that the part
// for `language` ("German|English": the first part for "DE", else the second).
std::vector<std::string> SplitErrorMessages(const std::string& text, const std::string& language);

class CUserDictionaryModel {
 public:
  // An item of the sorted list: the row's word and the row's index. The
  // list is in the dictionary's order: by the engine's sort keys of the
  // words in the model's language ("\xC4rger" with "Aerger", before "Arm"),
  // words of one key without regard to case, then bytewise.
  struct ListItem {
    std::string m_text;
    int m_data = -1;
    std::string m_key{};  // the sort key of m_text
    bool operator==(const ListItem& other) const { return m_text == other.m_text && m_data == other.m_data; }
  };
  // What a closing operation asks of the dialog.
  enum DialogEnd { kEndOk = 1, kEndCancel = 2 };

  // `access` and `prompts` must outlive the model. `language` is the
  // interface language ("DE", "EN" or "FR"): it picks the texts and is the
  // language the user words are read in.
  CUserDictionaryModel(IUserWordsAccess& access, IClientPrompts& prompts, std::string language = "DE");
  CUserDictionaryModel(const CUserDictionaryModel&) = delete;
  CUserDictionaryModel& operator=(const CUserDictionaryModel&) = delete;

  // Replaces the wait for the accessor (default: SleepingPollWait()).
  void SetPollWait(PollWait wait) { m_wait = std::move(wait); }
  const std::string& GetLanguage() const { return m_language; }

  // ---- what the dialog shows ----
  const std::vector<ListItem>& GetListItems() const { return m_list; }
  int GetCurSel() const { return m_curSel; }
  const CUserWordFields& GetFields() const { return m_fields; }
  bool IsCopyDeleteEnabled() const { return m_copyDeleteEnabled; }
  // Every row, including deleted ones (the add-ons export writes them all).
  const std::vector<CUserWordRow>& GetRows() const { return m_rows; }
  // The texts of the labels 1055-1058 and the title (0) for the language.
  static std::string LabelText(int controlId, std::string_view language);

  // ---- what the dialog hands in ----
  // The edit texts as they stand now ("the fields are taken").
  void SetFields(const CUserWordFields& fields) { m_fields = fields; }
  // The user selected list item `index` (-1: none); runs OnSelChange.
  void SelectListItem(int index);

  // ---- operations ----
  // Reads all user words (in the interface language) and rebuilds rows and
  // list; pending change items are dropped. No connection, a refused
  // request, a request that does not finish in time or queued accessor
  // errors are shown (ShowErrors) and the list is built from the last reply
  // read successfully (none at first). Afterwards the fields, the stored
  // values and the selection are empty.
  void LoadUserWords();
  // The selection changed: with an item selected, offers to apply changed
  // fields to the previous selection, then fills fields and stored values
  // from the selected row.
  void OnSelChange();
  // Writes the fields into a new row (`listIndex` -1) or the row of list
  // item `listIndex` and records its change item; the entry takes its sorted
  // place and is selected. Without word or word2 nothing changes (with
  // `report` the missing-data message is shown). The stored values take the
  // fields in every case.
  void ApplyEntry(int listIndex, bool report);
  // When the fields differ from the stored values, asks whether to apply
  // them to list item `listIndex` (-1: as a new entry). Always true.
  bool CheckUnsavedChanges(int listIndex);
  void OnNew();
  void OnCopy();
  void OnApply();
  void OnDelete();
  // Applies the fields silently and collects the changes: the dialog ends OK.
  DialogEnd OnSave();
  // With changed fields or pending items, asks whether to keep them: Yes
  // applies silently and collects (OK); No or nothing pending: Cancel.
  DialogEnd OnCancelButton();
  // After the add-ons dialog (opened with GetRows()) has closed: when it
  // handed an import on, the user words are read again (LoadUserWords), and
  // change items not sent yet are dropped.
  void AfterAddons(bool importSent);
  // Concatenates every non-empty change item, in row order.
  void CollectChanges();
  const std::string& GetCollectedChanges() const { return m_collected; }
  // Shows `text` message by message (SplitErrorMessages) in the error
  // dialog with the administrator's contact.
  void ShowErrors(const std::string& text);

 private:
  int AddListItem(const std::string& text, int data);
  int RowOfListItem(int listIndex) const;
  std::string Text(std::uint32_t id) const;

  IUserWordsAccess& m_access;
  IClientPrompts& m_prompts;
  std::string m_language;
  PollWait m_wait;

  std::vector<CUserWordRow> m_rows;
  std::vector<ListItem> m_list;
  int m_curSel = -1;
  int m_prevSel = -1;
  bool m_copyDeleteEnabled = false;
  CUserWordFields m_fields;
  CUserWordFields m_stored;
  std::string m_storedId;
  std::string m_lastReply;
  std::string m_collected;
};
