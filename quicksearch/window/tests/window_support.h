#pragma once
// Helpers of the quick-search window tests: a backend that answers every
// search with the results it is given, and the main window on the tests'
// stand-ins for the desktop, clipboard, hot keys and event loop.
#include <memory>
#include <string>
#include <vector>

#include "quicksearch/SearchBackend.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "quicksearch/window/KelmoradOfficeIntDlg.h"

namespace qs_window_test {

class FakeBackend : public CSearchBackend {
 public:
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool SendSearch(const std::string& searchWord, const std::string& likePattern,
                  std::vector<CResultEntry>& results) override;

  std::vector<CResultEntry> m_results;
  std::vector<std::string> m_searches;  // the word, or the like pattern
};

// Three hits for "Haus" with their translations.
std::vector<CResultEntry> HausResults();

// The window, initialised (its start into the tray stopped, so it can be
// shown), in the language `language` (the shared value).
class WindowFixture {
 public:
  explicit WindowFixture(const std::string& language);
  ~WindowFixture();

  qs_test::MemoryClipboard m_clipboard;
  qs_test::FakeDesktop m_desktop{m_clipboard};
  qs_test::FakeHotKeys m_hotKeys;
  qs_test::FakeLoop m_loop;
  FakeBackend* m_backend = nullptr;  // owned by the window's model
  std::unique_ptr<CKelmoradOfficeIntDlg> m_window;
};

}  // namespace qs_window_test
