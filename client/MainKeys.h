#pragma once
// The main window's keys, looked at before the focused control sees them:
// which command a key press is.
//
//   Ctrl+Enter, Ctrl+F   extended search of the field's text
//   Enter, Ctrl+S        search in the current mode (OK)
//   Escape               closes an open word list, is swallowed otherwise
//   Page Up / Down       previous / next page
//   Ctrl+D               view switch, when its button is enabled
//   Ctrl+E               settings, when the settings button is enabled
//   Ctrl+M               settings, also when the button is disabled
//   Ctrl+H, F1           help
//   Ctrl+I               opens the field's word list
//   Ctrl+L               German <-> English
//   Ctrl+Q               ends the program without a question
//   Ctrl+U               user dictionary, when its button is enabled
// Other printable keys typed outside the search field go into it (the
// window's own routing).

enum class MainKeyCommand {
  NONE,  // the key takes its normal path
  SWALLOW,
  EXTENDED_SEARCH,
  SEARCH,
  PREV_PAGE,
  NEXT_PAGE,
  SWITCH_VIEW_IF_ENABLED,
  SETTINGS_IF_ENABLED,
  SETTINGS,
  HELP,
  OPEN_LIST,
  TOGGLE_LANGUAGE,
  QUIT,
  USER_DICTIONARY_IF_ENABLED,
};

// `qtKey`: a Qt::Key value; `ctrl`: the Control key is down; `listOpen`: the
// search field's word list is open.
MainKeyCommand ClassifyMainKey(int qtKey, bool ctrl, bool listOpen);
