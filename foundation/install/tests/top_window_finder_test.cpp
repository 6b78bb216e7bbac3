// Finding windows by title over the bus directory, and controls by text in
// this program's widget tree.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/install/ProcessFinder.h"
#include "foundation/install/TopWindowFinder.h"
#include "platform/ui/MessageBus.h"

namespace {

using platform::WindowHandle;

class WindowFinders : public ::testing::Test {
 protected:
  void SetUp() override {
    // 250 bytes before the product word: inside the 259 bytes FindWindows
    // reads, beyond the 256 FindTopWindows reads.
    const std::string longTitle = std::string(250, 'a') + "Kelmorad";
    for (const std::string& title : {std::string("KELMORAD 2012 - W\xC3\xB6rterbuch"), std::string("Kelmorad 2012 Setup"),
                                     std::string(), std::string("Texteditor"), longTitle}) {
      m_windows.push_back(std::make_unique<QWidget>());
      m_windows.back()->setWindowTitle(QString::fromStdString(title));
      m_handles.push_back(m_bus.AttachWindow(m_windows.back().get()));
    }
  }

  platform::CMessageBus m_bus;
  std::vector<std::unique_ptr<QWidget>> m_windows;
  std::vector<WindowHandle> m_handles;
};

TEST_F(WindowFinders, FindTopWindowsByTitle) {
  struct Case {
    const char* text;
    platform::TitleMatch match;
    std::vector<int> windows;
  };
  const Case cases[] = {
      {"Kelmorad", platform::TitleMatch::CaseSensitive, {1}},  // as the products' titles are written: upper case
      {"Kelmorad", platform::TitleMatch::CaseInsensitive, {0, 1}},
      {"W\xF6rterbuch", platform::TitleMatch::CaseSensitive, {0}},  // Windows-1252 inside
      {"", platform::TitleMatch::CaseSensitive, {0, 1, 3, 4}},      // every titled window
      {"Notizen", platform::TitleMatch::CaseSensitive, {}},
  };
  for (const Case& c : cases) {
    CTopWindowFinder finder(&m_bus);
    std::vector<WindowHandle> found;
    const int count = finder.FindTopWindows(found, c.text, c.match);
    std::vector<WindowHandle> expected;
    for (const int index : c.windows) expected.push_back(m_handles[static_cast<std::size_t>(index)]);
    EXPECT_EQ(count, static_cast<int>(expected.size())) << c.text;
    EXPECT_EQ(found, expected) << c.text;
  }
  // Appended to what the array holds.
  CTopWindowFinder finder(&m_bus);
  std::vector<WindowHandle> found = {7};
  EXPECT_EQ(finder.FindTopWindows(found, "Setup"), 2);
  EXPECT_EQ(finder.FindTopWindows(found, "Setup"), 3);
}

TEST_F(WindowFinders, ProcessFinderFindWindows) {
  CProcessFinder finder("/proc", &m_bus);
  std::vector<WindowHandle> found = {7};
  EXPECT_EQ(finder.FindWindows(found, "Kelmorad"), 3);  // the long title is read to 259 bytes
  EXPECT_EQ(found, (std::vector<WindowHandle>{7, m_handles[1], m_handles[4]}));
  found.clear();
  EXPECT_EQ(finder.FindWindows(found, ""), 5);  // untitled ones too
  m_windows[1].reset();                         // a closed window is gone from the directory
  found.clear();
  EXPECT_EQ(finder.FindWindows(found, "Kelmorad 2012"), 0);
}

TEST(ChildWindowFinder, FindsControlsByTextDepthFirst) {
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* title = new QLabel("Kelmorad 2012 Setup");
  auto* group = new QGroupBox("Optionen");
  auto* groupLayout = new QVBoxLayout(group);
  auto* inner = new QWidget;
  auto* innerLayout = new QVBoxLayout(inner);
  auto* next = new QPushButton("Weiter >");
  auto* path = new QLineEdit("/opt/Kelmorad2012");
  innerLayout->addWidget(next);
  groupLayout->addWidget(inner);
  layout->addWidget(title);
  layout->addWidget(group);
  layout->addWidget(path);
  auto* later = new QPushButton("Weiter");  // a sibling after the group
  layout->addWidget(later);
  auto* owned = new QDialog(&dialog);       // a window of its own, not a child
  owned->setWindowTitle("Weiter");

  CTopWindowFinder finder;
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Kelmorad", false), title);  // the first in order
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Opt", false), group);
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Weiter", false), later);   // direct children only
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Weiter", true), next);     // the group's before the next sibling
  EXPECT_EQ(finder.FindChildWindows(&dialog, "/opt/", true), path);      // an edit's content
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Abbrechen", true), nullptr);
  EXPECT_EQ(finder.FindChildWindows(nullptr, "", true), nullptr);
  delete later;
  EXPECT_EQ(finder.FindChildWindows(&dialog, "Weiter", false), nullptr);
  (void)owned;
}

}  // namespace
