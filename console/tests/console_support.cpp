/*
 * Plays the server's side for the console's tests: a TCP server on loopback, ready-made replies, a
 * view that records message boxes, and a folder prepared as the console's program folder. Messages
 * in both directions are texts ended by a NUL byte. Incoming bytes gather in a buffer per socket
 * until a NUL completes a message, which is recorded and passed to `reply`; its answers go back on
 * the same socket. All of this hangs on Qt signals, so nothing is accepted or answered unless the
 * event loop runs while a test waits.
 */
#include "console/tests/console_support.h"

#include <fstream>
#include <sstream>

#include <QCoreApplication>
#include <QHostAddress>

#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "foundation/serveradmin/AdminToken.h"

namespace console_test {

CAdminDeskTimings FastTimings() {
  CAdminDeskTimings t;
  // The waits for an answer only bound a test whose server does not answer
  // in time on a busy machine; they never decide one that answers.
  t.loginWait = milliseconds(60000);
  t.loginTick = milliseconds(20);
  t.confirmationWait = milliseconds(60000);
  t.shutdownDelay = milliseconds(20);
  t.closeDelay = milliseconds(5);
  // Long enough that a test sees the console waiting before it reconnects.
  t.reconnectWait = milliseconds(1000);
  t.minimizedStartWait = milliseconds(50);
  return t;
}

// For tests in which no answer comes: the two waits that FastTimings sets to a minute would have
// to run out in full, so they are cut to one second. The other times stay the same.
CAdminDeskTimings SilentServerTimings() {
  CAdminDeskTimings t = FastTimings();
  t.loginWait = milliseconds(1000);
  t.confirmationWait = milliseconds(1000);
  return t;
}

// The login answer carries the first state of the switches in the same message, so no further push
// is needed after it. The book switch is fixed at 1 and the contact is empty.
std::string SysLoginReply(const std::string& fullAppName, const std::string& appName, bool userDic, bool macros) {
  return "<xml><system type=\"syslogin\"><fullappname>" + XmlEscape(fullAppName) + "</fullappname><appname>" +
         XmlEscape(appName) +
         "</appname><dicname>Standard|Standard</dicname><sa name=\"\" email=\"\" phone=\"\">"
         "</sa></system><system type=\"userdict\" enabled=\"" +
         (userDic ? "1" : "0") + "\"></system><system type=\"macros\" enabled=\"" + (macros ? "1" : "0") +
         "\"></system><system type=\"book\" enabled=\"1\"></system></xml>";
}

// Only a failure carries attributes: error "full" with number 5 gives error="full" errorno="5",
// while on success both arguments are ignored. The session goes in unescaped, because SessionOf
// cuts it out of the request as raw text.
std::string Confirmation(const std::string& session, bool success, const std::string& error, int errorNo) {
  std::string text = "<xml><confirmation";
  if (!success) text += " error=\"" + XmlEscape(error) + "\" errorno=\"" + std::to_string(errorNo) + "\"";
  return text + "></confirmation><session>" + session + "</session></xml>";
}

std::string SessionOf(const std::string& request) {
  const std::size_t open = request.find("<session>");
  if (open == std::string::npos) return std::string();
  const std::size_t close = request.find("</session>", open);
  // 9 is the length of "<session>". For "<session>ab</session>" open is 0 and close is 11, so 11 -
  // 0 - 9 = 2 characters are taken from position 9: "ab".
  return request.substr(open + 9, close - open - 9);
}

std::vector<std::string> DefaultReply(const std::string& request) {
  // Login is tested first, so a login request that also names a session still gets the login
  // reply. An empty list means that nothing is sent back.
  if (request.find("type=\"syslogin\"") != std::string::npos) return {SysLoginReply()};
  if (request.find("<session>") != std::string::npos) return {Confirmation(SessionOf(request))};
  return {};
}

// ---------------------------------------------------------------- FakeDictHost

FakeDictHost::FakeDictHost() : reply(DefaultReply) {
  server_test::EnsureApp();
  QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      // Qt makes an accepted socket a child of the server. The parent is removed because m_sockets
      // owns the socket from here on, and two owners would delete it twice.
      socket->setParent(nullptr);
      m_sockets.emplace_back(socket);
      // Buffer and socket share one index, which OnReadyRead relies on. Closed sockets therefore
      // stay in the list too.
      m_buffers.emplace_back();
      QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this, socket] { OnReadyRead(socket); });
    }
  });
  // Port 0 lets the system choose a free one. It is kept in m_port because the server no longer
  // reports it once closed, and Listen needs the same port to play a restarted server.
  m_server.listen(QHostAddress::LocalHost, 0);
  m_port = m_server.serverPort();
}

FakeDictHost::~FakeDictHost() {
  for (auto& socket : m_sockets) {
    // Disconnected before the abort, so that no handler runs on a half-destroyed object.
    QObject::disconnect(socket.get(), nullptr, &m_server, nullptr);
    socket->abort();
  }
}

bool FakeDictHost::Listen() { return m_server.listen(QHostAddress::LocalHost, static_cast<quint16>(m_port)); }

// Ends only the listening: accepted connections stay open until CloseAll. A test that plays a full
// shutdown needs both.
void FakeDictHost::StopListening() { m_server.close(); }

void FakeDictHost::Push(const std::string& text) {
  for (auto& socket : m_sockets) {
    if (socket->state() == QAbstractSocket::ConnectedState)
      socket->write(text.c_str(), static_cast<qint64>(text.size()) + 1);
  }
}

void FakeDictHost::CloseAll() {
  for (auto& socket : m_sockets) {
    // Pending bytes are sent before the close, so a notice pushed just before still reaches the
    // client.
    socket->flush();
    socket->disconnectFromHost();
  }
}

int FakeDictHost::ConnectionCount() const {
  int count = 0;
  for (const auto& socket : m_sockets) count += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
  return count;
}

int FakeDictHost::CountReceived(const std::string& part) const {
  int count = 0;
  // Counts messages, not occurrences: a message that holds the part twice adds one.
  for (const std::string& message : m_received) count += message.find(part) != std::string::npos ? 1 : 0;
  return count;
}

void FakeDictHost::OnReadyRead(QTcpSocket* socket) {
  std::size_t index = 0;
  while (m_sockets[index].get() != socket) ++index;
  const QByteArray bytes = socket->readAll();
  m_buffers[index].append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t nul;
  // TCP keeps no message borders, so one read may bring several messages or a piece of one. From
  // "ab", NUL, "cd" the first is handled and "cd" waits for its NUL.
  while ((nul = m_buffers[index].find('\0')) != std::string::npos) {
    const std::string message = m_buffers[index].substr(0, nul);
    m_buffers[index].erase(0, nul + 1);
    m_received.push_back(message);
    for (const std::string& answer : reply(message)) {
      // The extra byte is the NUL that c_str() guarantees after the text; without it the client
      // would not see the message end.
      socket->write(answer.c_str(), static_cast<qint64>(answer.size()) + 1);
    }
  }
}

// --------------------------------------------------------------- RecordingView

int RecordingView::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                               MessageButtons buttons) {
  messages.push_back({text, caption, icon, buttons});
  // Answers are used up in the order they were queued; once none is left, each box counts as
  // confirmed with OK.
  if (answers.empty()) return IDOK;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

// ---------------------------------------------------------- ConsoleEnvironment

ConsoleEnvironment::ConsoleEnvironment(const std::string& name, const std::string& language)
    : m_folder("console-" + name) {
  server_test::IsolateEnvironment(m_folder.Path());
  server_test::EnsureApp();
  InitDefaultRegistryBase(kConsoleRegistryBase);
  app.SetProgramFolder(m_folder.Path().string());
  app.SetLanguage(language);
  // Opening a stream for writing creates no folders, so the token's folder must exist first.
  std::filesystem::create_directories(AdminTokenPath(m_folder.Path()).parent_path());
  std::ofstream(AdminTokenPath(m_folder.Path()), std::ios::binary) << kTestAdminToken << "\n";
}

void ConsoleEnvironment::WriteDictHostXml(int port) {
  std::ofstream out(m_folder.Path() / "DictHost.xml", std::ios::binary | std::ios::trunc);
  out << "<xml>\r\n<connection>\r\n<type port=\"" << port
      << "\" server=\"dictserver\">socket</type>\r\n</connection>\r\n<server>\r\n<appname>KELMORAD 2012 "
         "Netzwerk</appname>\r\n<fullappname>KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. "
         "5.02</fullappname>\r\n</server>\r\n</xml>";
}

// A missing file gives an empty string, just as an empty one does.
std::string ConsoleEnvironment::ReadFile(const std::string& name) const {
  std::ifstream in(m_folder.Path() / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitFor(const std::function<bool()>& done, milliseconds timeout) { return server_test::WaitUntil(done, timeout); }

}  // namespace console_test
