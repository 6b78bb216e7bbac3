#pragma once
// CMailHelper hands a prepared e-mail to the user's mail program: recipient,
// subject, body and attached files go to `xdg-email`, which opens the mail
// program's compose window with everything filled in. It also names the
// default mail client. Programs are started with an argument list, never
// through a shell. Texts are Windows-1252 and passed on as UTF-8.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

class CMailHelper {
 public:
  CMailHelper();
  // A mail program still running is left running; StartMail answers nothing
  // more.
  virtual ~CMailHelper();
  CMailHelper(const CMailHelper&) = delete;
  CMailHelper& operator=(const CMailHelper&) = delete;

  // The desktop file of the default handler of "mailto:" links
  // ("thunderbird.desktop"), as `xdg-mime query default
  // x-scheme-handler/mailto` names it; "" when none is set or xdg-mime is
  // missing or fails.
  virtual std::string GetDefaultMailClient();

  // Starts `xdg-email --utf8 [--subject S] [--body B] [--attach F]... ADDRESS`
  // with the first recipient as address (the others are not used), an
  // empty subject or body left out, every attachment as an absolute path in
  // list order. True when xdg-email ends with exit code 0
  // (or is still running, its compose window open, after the wait limit);
  // false when the list is empty, the address is not a plain mail address
  // (name@host of letters, digits and ". _ % + -", not starting with "-"),
  // xdg-email cannot be started or ends with another code. The user
  // cancelling in the mail program cannot be seen. `parentWindow` is unused.
  // An attachment in a private folder of this process (PrivateTempFile.h)
  // keeps its folder while the mail program runs, also past this process's
  // end: xdg-email, and what it starts, inherit the folder's owner record.
  virtual bool SendMail(const std::vector<std::string>& recipients, const std::string& subject,
                        const std::string& body, const std::vector<std::string>& attachments,
                        const void* parentWindow = nullptr);

  // SendMail without waiting for the mail program, for a window that must
  // not stop: starts xdg-email as SendMail does and returns at once. `done`
  // gets SendMail's answer later, from the event loop of this thread: once
  // xdg-email has ended, or true when it still runs after the wait limit.
  // The refusals and a program that cannot be started are answered before
  // StartMail returns. Nothing is answered once the helper is gone.
  void StartMail(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body,
                 const std::vector<std::string>& attachments, std::function<void(bool sent)> done);

  // The signature the mail program would put into a new message. No mail
  // program offers it here: always "".
  virtual std::string GetOutlookExpressSignature();
  // The body text of a compose window found by GetOutlookExpressSignature: "".
  virtual std::string GetComposeBodyText();

  // The argument list SendMail starts (program first); false for the
  // refusals above.
  static bool BuildMailCommand(const std::vector<std::string>& recipients, const std::string& subject,
                               const std::string& body, const std::vector<std::string>& attachments,
                               std::vector<std::string>& argv);

  // True for a plain mail address as SendMail accepts it.
  static bool IsPlainMailAddress(const std::string& address);

  // How long SendMail and StartMail wait for xdg-email (default 20 s).
  void SetWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }

 private:
  struct Pending;
  // Answers the mails whose xdg-email has ended or outlived the wait limit.
  void PollPending();

  // The subject that marks the compose window whose signature is looked up;
  // no mail program offers one here, so it stays empty.
  std::string m_marker;
  std::chrono::milliseconds m_waitLimit{20000};
  // The mails StartMail has not answered yet, and the timer that looks at
  // them while there are any.
  std::vector<std::unique_ptr<Pending>> m_pending;
  std::unique_ptr<QTimer> m_poll;
};
