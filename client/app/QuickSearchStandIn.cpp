// The quick-search program the client carries (resource 219) until the
// quick-search tool itself is built into it: it runs from the client's
// folder without arguments, takes part in the message bus under the tool's
// title (so the language message 0x1800 and quit requests reach it), follows
// the interface language in that title, and runs until it is ended.
#include <QApplication>
#include <QWidget>

#include "foundation/LanguageSupport.h"
#include "foundation/RegValue.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowMessage.h"

namespace {

class CQuickSearchStandIn : public QWidget {
 public:
  CQuickSearchStandIn() { ApplyLanguage(); }

  void ApplyLanguage() {
    CLanguageSupport support;
    CRegValue value(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\", CRegValue::KEY_ALL_ACCESS,
                    "Settings\\", "language");
    const std::string language = support.ToTwoLetterCode(value.ReadString(support.GetDefaultLanguage()));
    setWindowTitle(platform::ToQString(language == "DE" ? "KELMORAD Schnellsuche" : "KELMORAD Quick Search"));
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == platform::CWindowMessageEvent::Type() &&
        static_cast<platform::CWindowMessageEvent*>(event)->Message() == platform::WM_LANGUAGE_CHANGED) {
      ApplyLanguage();
      event->accept();
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  CQuickSearchStandIn window;
  platform::CMessageBus::Instance().AttachWindow(&window);
  return QApplication::exec();
}
