#pragma once
// CResultBrowser: the HTML result view (control 1025), a text browser that
// shows the page the model builds (the template with its style sheet and the
// body of results).
// It navigates nowhere itself: a click on a link reports the address
// (LinkClicked) and the owner decides; only the page's own "event:" links
// mean anything. It loads nothing from outside: the only pictures are the
// paging images "res://<program>/GIF/back.gif", "back_disabled.gif",
// "forward.gif" and "forward_disabled.gif", which come from the program's
// own pictures; every other address gives nothing.
#include <QTextBrowser>
#include <functional>
#include <string>

class CResultBrowser : public QTextBrowser {
 public:
  // `exeName`: the program file's name, the host of the image addresses.
  explicit CResultBrowser(std::string exeName, QWidget* parent = nullptr);

  // Shows a whole page (Windows-1252 HTML) from its top.
  void SetPage(const std::string& html1252);
  // Where a clicked link's address goes (called after the click's mouse
  // handling is over).
  void SetLinkHandler(std::function<void(const std::string&)> handler) { m_handler = std::move(handler); }

  // The picture name an address of the page stands for ("" for none).
  std::string PictureFor(const QUrl& url) const;
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::string m_exeName;
  std::function<void(const std::string&)> m_handler;
};
