// The content of both result views in the widgets that will show it: the
// HTML page in a text browser and the two rich-text pages in text editors,
// written as pictures for people to look at.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWidget>

#include "client/ClientStrings.h"
#include "client/HtmlResultView.h"
#include "client/ResultBrowser.h"
#include "client/RichResultView.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/testing/Screenshot.h"

namespace {

CResultList SampleList() {
  CResultList list;
  list.AddLast({"9999999", "gegangen", "", "Partizip Perfekt von - past participle of", "gehen"});
  list.AddLast({"2", "AG", "AG", "Abk\xFCrzung - abbreviation", "public limited company {bGB}b|stock corporation {bUS}b"});
  list.AddLast({"25", "{xHaus}x {gn}g", "HAUS", "Substantiv - noun", "house|home"});
  list.AddLast({"20120304123456", "Zwerg", "ZWERG", "m", "dwarf"});
  list.AddLast({"26", "Weib {gn}g {bobs.}b", "WEIB", "", "woman [obs.]"});
  list.AddLast({"27", "<img src=x onerror=alert(1)>", "X", "", "<b>not bold</b>"});
  return list;
}

TEST(ResultViews, PagesAsTheWidgetsShowThem) {
  client::RegisterClientStrings();
  for (const std::string ui : {"DE", "EN"}) {
    const CResultList list = SampleList();
    CPageSettings settings;
    settings.resultCount = 60;

    CResultPaging htmlPaging;
    CHtmlPageBuilder html;
    CHtmlPageBuilder::Options options;
    options.uiLanguage = ui;
    options.areaWidth = 790;
    html.Build(list, settings, options, htmlPaging);
    CResultBrowser browser("Kelmorad");  // the window's view, with the paging pictures
    browser.resize(790, 430);
    browser.setHtml(QString::fromUtf8(platform::Cp1252ToUtf8(ComposeHtmlPage(html.Body()))));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("<img src=x onerror=alert(1)>")));
    EXPECT_FALSE(platform::testing::SaveScreenshot(browser, "htmlview", ui).empty());

    CRichPageBuilder rich;
    rich.SetLanguages(ui, "DE");
    rich.SetPageSize(330, 360);
    CResultPaging richPaging;
    rich.Render(list, settings, richPaging);
    QWidget book;
    auto* layout = new QHBoxLayout(&book);
    for (CRichTextPage* page : {&rich.FirstPage(), &rich.SecondPage()}) {
      auto* edit = new QTextEdit(&book);
      edit->setReadOnly(true);
      edit->setDocument(&page->Document());
      edit->setFixedSize(350, 370);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      layout->addWidget(edit);
    }
    // The pages are the documents' own; the widgets must not delete them.
    const std::string picture = platform::testing::SaveScreenshot(book, "richview", ui);
    EXPECT_FALSE(picture.empty());
    for (QTextEdit* edit : book.findChildren<QTextEdit*>()) edit->setDocument(nullptr);
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull());
  }
}

}  // namespace
