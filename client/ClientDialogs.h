#pragma once
// The dialogs the main window opens from its commands: the settings and the
// user dictionary (which opens its add-ons and the imports itself). The main
// window is given an implementation; without one the commands do nothing.
class QWidget;
class CClientMainModel;

class IClientDialogs {
 public:
  virtual ~IClientDialogs() = default;
  // Runs the settings dialog modally over `parent`; returns its result
  // (IDOK when the settings were taken). The dialog reports what changed to
  // `model` (OnSettingsClosed).
  virtual int RunSettingsDialog(QWidget* parent, CClientMainModel& model) = 0;
  // Runs the user dictionary dialog modally over `parent`; returns its result.
  virtual int RunUserDictionaryDialog(QWidget* parent, CClientMainModel& model) = 0;
};
