/*
 * Builds a quick-search window whose searches are answered from memory with fixed hits. The
 * fixture hands the backend to the window's model but keeps a plain pointer, through which a test
 * reads the logged searches or changes m_results before the next one.
 */
#include "quicksearch/window/tests/window_support.h"

#include "platform/ui/TrayIcon.h"
#include "quicksearch/QuickSearchSettings.h"

namespace qs_window_test {

bool FakeBackend::SendSearch(const std::string& searchWord, const std::string& likePattern,
                             std::vector<CResultEntry>& results) {
  // With an empty word the pattern is logged, so each search leaves one entry.
  m_searches.push_back(searchWord.empty() ? likePattern : searchWord);
  results.insert(results.end(), m_results.begin(), m_results.end());
  return true;
}

std::vector<CResultEntry> HausResults() {
  CResultEntry haus;
  haus.m_strWord = "Haus";
  haus.m_strRelation = "n";
  haus.m_arrParts = {"house", "home", "building"};
  CResultEntry homework;
  homework.m_strWord = "Hausaufgabe";
  homework.m_strRelation = "f";
  homework.m_arrParts = {"homework", "assignment"};
  CResultEntry door;
  door.m_strWord = "Haust\xFCr";
  door.m_strRelation = "f";
  door.m_arrParts = {"front door"};
  return {haus, homework, door};
}

WindowFixture::WindowFixture(const std::string& language) {
  // Stored before OnInitDialog, so the window comes up in this language.
  ProductValue("Settings\\", "language").SetString(language);
  m_window = std::make_unique<CKelmoradOfficeIntDlg>(m_desktop, m_clipboard, m_hotKeys, m_loop,
                                                     std::make_unique<platform::CNoTrayHost>());
  auto backend = std::make_unique<FakeBackend>();
  // Taken before the move below, which leaves the unique_ptr null.
  m_backend = backend.get();
  m_backend->m_results = HausResults();
  m_window->Model().SetBackend(std::move(backend));
  m_desktop.m_ownWindow = m_window->GetWindowId();
  m_desktop.m_windows.push_back(m_desktop.m_ownWindow);
  m_window->OnInitDialog();
  m_window->KillTimer(CQuickSearchModel::TIMER_TO_TRAY_AT_START);
  m_window->SetStartVisibility(CTrayDialog::StartVisibility::Shown);
}

WindowFixture::~WindowFixture() { m_window.reset(); }

}  // namespace qs_window_test
