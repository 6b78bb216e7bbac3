// A small application for the quick-search tests under Xvfb.
//   quicksearch_test_target --edit TEXT [--class NAME]
//     a window with a text field holding TEXT, all of it selected and
//     focused; prints "READY <window id>" once shown and "TEXT:<text>" at
//     every change of the field (UTF-8, one line each).
//   quicksearch_test_target --clipboard
//     puts three formats on the clipboard (text/plain, text/html and
//     application/x-kelmorad-test with binary bytes), prints "READY", and
//     serves them until it is ended.
#include <QApplication>
#include <QClipboard>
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

}  // namespace

int main(int argc, char** argv) {
  QString mode, text, windowClass = "qs-target";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--edit") == 0 && i + 1 < argc) {
      mode = "edit";
      text = QString::fromUtf8(argv[++i]);
    } else if (std::strcmp(argv[i], "--clipboard") == 0) {
      mode = "clipboard";
    } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
      windowClass = QString::fromUtf8(argv[++i]);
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
