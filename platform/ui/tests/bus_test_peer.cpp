// A program of its own for the message bus tests, started by them with argv.
// It talks line by line on stdout (flushed), and reads commands on stdin;
// it ends when stdin closes, or after two minutes in any case.
//
//   bus_test_peer window [--handle-quit] <title>...
//       Shows one window per title, attached to the bus, and prints
//       "ready <handle>..." (decimal). Every window message it receives is
//       printed "got <window index> <message> <wParam> <lParam>" (decimal) and
//       accepted, except a quit request without --handle-quit, which it leaves
//       to the bus (the program then closes the window and quits; "closed
//       <index>" is printed on the close). stdin: "title <index> <text>"
//       retitles a window and prints "titled".
//   bus_test_peer rawsend <socket> <handle> <message>
//       Sends one post request with plain socket calls, none of the bus's
//       checks, and prints "connected", then "reply <status>" or "reply none".
//   bus_test_peer rawlisten <folder>
//       Listens on <folder>/<own pid>.sock with plain socket calls, prints
//       "listening <pid>", then "received <bytes>" for every connection.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBus.h"
#include "platform/ui/MessageBusFormat.h"
#include "platform/ui/WindowMessage.h"

namespace {

void Say(const std::string& line) {
  std::cout << line << std::endl;  // flushes
}

class RecordingWindow : public QWidget {
 public:
  RecordingWindow(int index, bool handleQuit) : m_index(index), m_handleQuit(handleQuit) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == platform::CWindowMessageEvent::Type()) {
      const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
      Say("got " + std::to_string(m_index) + " " + std::to_string(message->Message()) + " " +
          std::to_string(message->WParam()) + " " + std::to_string(message->LParam()));
      if (message->Message() != platform::WM_QUIT_REQUEST || m_handleQuit) event->accept();
      return true;
    }
    return QWidget::event(event);
  }
  void closeEvent(QCloseEvent* event) override {
    Say("closed " + std::to_string(m_index));
    QWidget::closeEvent(event);
  }

 private:
  int m_index;
  bool m_handleQuit;
};

int RunWindows(int argc, char** argv) {
  bool handleQuit = false;
  std::vector<std::string> titles;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--handle-quit") == 0) {
      handleQuit = true;
    } else {
      titles.emplace_back(argv[i]);
    }
  }
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  app.setQuitOnLastWindowClosed(false);  // only the quit request ends it
  std::vector<std::unique_ptr<RecordingWindow>> windows;
  std::string ready = "ready";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    windows.push_back(std::make_unique<RecordingWindow>(static_cast<int>(i), handleQuit));
    windows.back()->setWindowTitle(QString::fromStdString(titles[i]));
    const platform::WindowHandle handle = platform::CMessageBus::Instance().AttachWindow(windows.back().get());
    ready += " " + std::to_string(handle);
  }
  if (!platform::CMessageBus::Instance().LastError().empty()) {
    Say("error " + platform::CMessageBus::Instance().LastError());
  }
  Say(ready);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      input.setEnabled(false);
      QCoreApplication::exit(0);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.rfind("title ", 0) == 0) {
        const std::size_t space = line.find(' ', 6);
        const std::size_t index = std::stoul(line.substr(6, space - 6));
        if (index < windows.size() && space != std::string::npos) {
          windows[index]->setWindowTitle(QString::fromStdString(line.substr(space + 1)));
        }
        Say("titled");
      }
    }
  });
  QTimer::singleShot(std::chrono::minutes(2), [] { QCoreApplication::exit(3); });
  const int code = app.exec();
  Say("exit");
  return code;
}

bool Address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

int RawSend(int argc, char** argv) {
  if (argc != 5) return 2;
  sockaddr_un address;
  if (!Address(argv[2], address)) return 2;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Say(std::string("connect failed ") + std::strerror(errno));
    return 1;
  }
  Say("connected");
  platform::bus::Request request;
  request.kind = platform::bus::RequestKind::Post;
  request.handle = static_cast<platform::WindowHandle>(std::strtoul(argv[3], nullptr, 0));
  request.message = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 0));
  const std::string bytes = platform::bus::EncodeRequest(request);
  [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[64];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 10000) > 0) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  platform::bus::PostStatus status;
  if (platform::bus::DecodePostReply(reply, status)) {
    Say("reply " + std::to_string(static_cast<unsigned>(status)));
  } else {
    Say("reply none");
  }
  return 0;
}

int RawListen(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = std::string(argv[2]) + "/" + std::to_string(::getpid()) + ".sock";
  sockaddr_un address;
  if (!Address(path, address)) return 2;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    Say(std::string("listen failed ") + std::strerror(errno));
    return 1;
  }
  Say("listening " + std::to_string(::getpid()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, 2, 1000) <= 0) continue;
    if (fds[1].revents != 0) {
      char c;
      if (::read(STDIN_FILENO, &c, 1) <= 0) break;
    }
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = ::accept(fd, nullptr, nullptr);
    if (client < 0) continue;
    std::size_t total = 0;
    char buffer[256];
    pollfd p{client, POLLIN, 0};
    while (::poll(&p, 1, 2000) > 0) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    ::close(client);
    Say("received " + std::to_string(total));
  }
  ::unlink(path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "window") return RunWindows(argc, argv);
  if (mode == "rawsend") return RawSend(argc, argv);
  if (mode == "rawlisten") return RawListen(argc, argv);
  std::cerr << "usage: bus_test_peer window|rawsend|rawlisten ...\n";
  return 2;
}
