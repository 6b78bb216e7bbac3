#pragma once
// CSearchComboBox: the main window's search field (control 1030), a
// drop-down combo box whose list holds the last search words in the order
// the model keeps them (newest first). Typing never completes a word from
// the list and never adds to it; the model decides what the list holds.
//
// With "replace umlauts" on, every edit the user makes is passed through the
// special-letter replacement (ReplaceUmlauts in SearchWordList.h): typing
// "Straße" leaves "Strasse" with the caret where it was typed.
#include <QComboBox>
#include <string>
#include <vector>

class CSearchComboBox : public QComboBox {
 public:
  explicit CSearchComboBox(QWidget* parent = nullptr);

  bool GetReplaceUmlauts() const { return m_replaceUmlauts; }
  // Switches the replacement; returns the previous setting.
  bool SetReplaceUmlauts(bool replace);

  // The edit text in Windows-1252.
  std::string Text() const;
  void SetText(const std::string& text1252);
  // Replaces the list by `words` (Windows-1252); the edit text stays.
  void SetWords(const std::vector<std::string>& words);
  // Empties the edit text, removes the list selection and closes the list.
  void Clear();
  // Puts the focus into the field and selects its whole text.
  void FocusAndSelectAll();
  bool IsListOpen() const;

  // One edit of the user: the replacement, when it is on.
  void OnEditChange();

 private:
  bool m_replaceUmlauts = false;
};
