#pragma once
// CFilteredEdit: a one-line edit for short coded entries such as a port
// number. It takes only the characters of a set, turns typed a-z into
// capitals, beeps at other characters, keeps the text within a maximum
// length, and tells its parent window when the text changed (message 0x1600)
// and when a typed character fills it up (0x1601), so the parent may move
// the focus on. The rules are plain functions (FilterKey, FilterChange); the
// widget applies them.
#include <cstdint>
#include <string>
#include <string_view>

#include <QLineEdit>

// Messages posted to the parent (wParam and lParam 0).
inline constexpr std::uint32_t WM_FILTEREDEDIT_CHANGED = 0x1600;
inline constexpr std::uint32_t WM_FILTEREDEDIT_FULL = 0x1601;

// What a typed character does.
struct CFilteredKey {
  enum Action {
    PassThrough,    // default processing, unfiltered (codes below 48: control keys, blank, "!" to "/")
    Insert,         // insert `character` (replacing the selection)
    InsertAndFull,  // post 0x1601, then insert `character`
    Drop,           // nothing happens
    DropAndBeep,    // nothing happens but the beep
  };
  Action action = Drop;
  char character = 0;  // the character to insert (a capital for a typed a-z)
};

// The rule for one typed Windows-1252 character `c`, with `length`
// characters in the control of which `selected` are selected (the selection
// is replaced by the character), `allowed` the characters taken and
// `maxChars` the maximum length.
CFilteredKey FilterKey(char c, std::size_t length, std::size_t selected, std::string_view allowed, int maxChars);

// The rule after every change of the text (typing or pasting): every
// character not in `allowed` is removed and the rest cut to `maxChars`.
// Returns the text to show; `changed` tells whether it differs from `text`.
std::string FilterChange(std::string_view text, std::string_view allowed, int maxChars, bool& changed);

// True for every character code below 48 (the digit zero).
inline bool IsPassThroughChar(unsigned int code) { return code < 48; }

class CFilteredEdit : public QLineEdit {
 public:
  explicit CFilteredEdit(QWidget* parent = nullptr);

  // Maximum length (0 after construction: nothing but pass-through characters
  // can be typed, and every change empties the text).
  virtual void SetMaxChars(int maxChars) { m_maxChars = maxChars; }
  // The characters taken (Windows-1252; empty after construction).
  virtual void SetAllowedChars(std::string_view allowed) { m_allowed = std::string(allowed); }
  int GetMaxChars() const { return m_maxChars; }
  const std::string& GetAllowedChars() const { return m_allowed; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnChange();
  void PostToParent(std::uint32_t message);

  int m_maxChars = 0;
  std::string m_allowed;
};
