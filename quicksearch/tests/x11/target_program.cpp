// A small application for the quick-search tests under Xvfb.
//   quicksearch_test_target --edit TEXT [--class NAME] [--read-only]
//     a window with a text field holding TEXT, all of it selected and
//     focused; prints "READY <window id>" once shown and "TEXT:<text>" at
//     every change of the field (UTF-8, one line each), and "PASTE" at each
//     Ctrl+V it gets. Read-only, the field copies but never pastes (it asks
//     for no clipboard text).
//   quicksearch_test_target --clipboard
//     puts three formats on the clipboard (text/plain, text/html and
//     application/x-kelmorad-test with binary bytes), prints "READY", and
//     serves them until it is ended.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Tells of each Ctrl+V the field gets.
class PasteWatcher : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) Say("PASTE");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QString mode, text, windowClass = "qs-target";
  bool readOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--edit") == 0 && i + 1 < argc) {
      mode = "edit";
      text = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--clipboard") == 0) {
      mode = "clipboard";
    } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
      windowClass = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--read-only") == 0) {
      readOnly = true;
    }
  }
  // The window's WM_CLASS comes from the application name.
  QApplication::setApplicationName(windowClass);
  QApplication app(argc, argv);
  if (mode == "clipboard") {
    auto* data = new QMimeData;
    data->setData("text/plain", "user text");
    data->setData("text/html", "<b>user</b> text");
    data->setData("application/x-kelmorad-test", QByteArray("\x00\x01\xFE\xFF kelmorad", 13));
    QApplication::clipboard()->setMimeData(data);
    Say("READY");
    return app.exec();
  }
  QLineEdit field;
  field.setWindowTitle("qs-target");
  field.setText(text);
  field.setReadOnly(readOnly);
  PasteWatcher pasteWatcher;
  field.installEventFilter(&pasteWatcher);
  field.resize(400, 40);
  QObject::connect(&field, &QLineEdit::textChanged, [](const QString& now) { Say("TEXT:" + now); });
  field.show();
  field.activateWindow();
  field.setFocus();
  field.selectAll();
  QTimer::singleShot(200, [&field] {
    field.selectAll();
    Say("READY " + QString::number(field.winId()));
  });
  return app.exec();
}
