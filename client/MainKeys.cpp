/*
 * Maps a key press to a command without carrying it out or keeping any state.
 */
#include "client/MainKeys.h"

#include <Qt>

MainKeyCommand ClassifyMainKey(int qtKey, bool ctrl, bool listOpen) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return ctrl ? MainKeyCommand::EXTENDED_SEARCH : MainKeyCommand::SEARCH;
    // With the list open, NONE lets Escape go on to the list, which can then close.
    case Qt::Key_Escape: return listOpen ? MainKeyCommand::NONE : MainKeyCommand::SWALLOW;
    case Qt::Key_PageUp: return MainKeyCommand::PREV_PAGE;
    case Qt::Key_PageDown: return MainKeyCommand::NEXT_PAGE;
    case Qt::Key_F1: return MainKeyCommand::HELP;
    default: break;
  }
  // The keys above count with or without Ctrl. Letters need it, so that plain typing is not taken
  // for a command.
  if (!ctrl) return MainKeyCommand::NONE;
  switch (qtKey) {
    case Qt::Key_F: return MainKeyCommand::EXTENDED_SEARCH;
    case Qt::Key_S: return MainKeyCommand::SEARCH;
    case Qt::Key_D: return MainKeyCommand::SWITCH_VIEW_IF_ENABLED;
    case Qt::Key_E: return MainKeyCommand::SETTINGS_IF_ENABLED;
    case Qt::Key_M: return MainKeyCommand::SETTINGS;
    case Qt::Key_H: return MainKeyCommand::HELP;
    case Qt::Key_I: return MainKeyCommand::OPEN_LIST;
    case Qt::Key_L: return MainKeyCommand::TOGGLE_LANGUAGE;
    case Qt::Key_Q: return MainKeyCommand::QUIT;
    case Qt::Key_U: return MainKeyCommand::USER_DICTIONARY_IF_ENABLED;
    default: return MainKeyCommand::NONE;
  }
}
