#pragma once
// The pieces every console dialog lays out alike: wrapping texts, the row of
// OK and Cancel at the bottom right, separating lines.
class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace platform {
class CDialog;
}

namespace console {

// A label that wraps its text, child of `parent`.
QLabel* WrappingLabel(QWidget* parent);
// The buttons IDOK (the default button) and IDCANCEL of `dialog`, at the right.
QHBoxLayout* OkCancelRow(platform::CDialog& dialog);
// A sunken horizontal line.
QFrame* Separator(QWidget* parent);

}  // namespace console
