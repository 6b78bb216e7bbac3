/*
 * Drives a real DictHost and accessor process for tests, passing user-word calls by name to the
 * accessor's automation object. Start brings up the host, registers the accessor and then calls
 * Connect, which creates the object and logs in. Both adapter and system work through that one
 * object, so teardown releases it before the host stops.
 */
#include "client/tests/accessor_words_support.h"

#include <signal.h>

#include <algorithm>

namespace userdic_test {

using accessor_test::CallInt;
using accessor_test::CallText;

namespace {

constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";

}  // namespace

std::int32_t AccessorUserWords::GetIsConnected() { return CallInt(m_object, "IsConnected") == 1 ? 1 : 0; }
std::string AccessorUserWords::UserWords(const std::string& language) {
  return CallText(m_object, "UserWords", {language});
}
std::int32_t AccessorUserWords::GetUserWordsFinished() { return CallInt(m_object, "UserWordsFinished") == 1; }
std::string AccessorUserWords::GetUserWords() { return CallText(m_object, "GetUserWords"); }
std::string AccessorUserWords::UserChanges(const std::string& changes) {
  return CallText(m_object, "UserChanges", {changes});
}
std::int32_t AccessorUserWords::GetUserChangesFinished() { return CallInt(m_object, "UserChangesFinished") == 1; }
// A negative result counts as no errors: -1 becomes 0, while 2 stays 2.
std::int32_t AccessorUserWords::GetHasErrors() { return std::max(0, CallInt(m_object, "HasErrors")); }
std::string AccessorUserWords::GetLastError() { return CallText(m_object, "GetLastError"); }
void AccessorUserWords::RemoveLastError() {
  platform::CVariant ignored;
  m_object.InvokeByName("RemoveLastError", platform::wire::DISPATCH_METHOD, platform::VT_EMPTY, &ignored, {});
}
std::string AccessorUserWords::GetSAName() { return CallText(m_object, "SAName"); }
std::string AccessorUserWords::GetSAPhone() { return CallText(m_object, "SAPhone"); }
std::string AccessorUserWords::GetSAEmail() { return CallText(m_object, "SAEmail"); }

ClientSystem::ClientSystem(const std::string& name) : m_setup(name) {}

ClientSystem::~ClientSystem() {
  Disconnect();
  m_setup.host.Stop();
}

bool ClientSystem::Start(std::string& error) {
  if (!m_setup.Start()) {
    error = "DictHost did not start: " + m_setup.host.ErrorOutput();
    return false;
  }
  if (accessor_test::RunProgram((m_setup.Program() / "KelmoradAccessor").string(), {"-RegServer"}) != 0) {
    error = "the accessor could not be registered";
    return false;
  }
  return Connect(error);
}

// The process id is stored before the login, so that after a failed login Disconnect can still
// wait for the accessor to end.
bool ClientSystem::Connect(std::string& error) {
  platform::HRESULT hr = 0;
  if (!m_object.CreateDispatch(kProgId, &hr)) {
    error = "no accessor object: " + platform::HResultText(hr);
    return false;
  }
  m_accessorPid = m_object.ServerProcessId();
  m_access = std::make_unique<AccessorUserWords>(m_object);
  // An empty text only means the login was accepted; it completes later, and finishing does not
  // yet prove a connection, hence both checks below.
  if (const std::string login = CallText(m_object, "Login", {"BOOK"}); !login.empty()) {
    error = "login failed: " + login;
    return false;
  }
  if (!accessor_test::WaitFlag(m_object, "LoginFinished") || CallInt(m_object, "IsConnected") != 1) {
    error = "the login did not finish";
    return false;
  }
  return true;
}

// Can be called repeatedly: once the object is released and the id is -1, another call does
// nothing.
void ClientSystem::Disconnect() {
  if (m_object.IsAttached()) m_object.ReleaseDispatch();
  // The accessor ends with its last object; a new one must not meet it dying.
  if (m_accessorPid > 0 && !accessor_test::WaitProcessGone(m_accessorPid)) ::kill(m_accessorPid, SIGKILL);
  // Keeps a later call from killing an unrelated process that was given the same id.
  m_accessorPid = -1;
}

// The accessor object stays attached, so a test can watch it lose its server.
void ClientSystem::StopServer() { m_setup.host.Stop(); }

// Connects through a new accessor object; the registration made by Start is not repeated.
bool ClientSystem::RestartServer(std::string& error) {
  Disconnect();
  m_setup.host.Stop();
  if (!m_setup.host.Start() || !m_setup.host.WaitListening()) {
    error = "DictHost did not start again: " + m_setup.host.ErrorOutput();
    return false;
  }
  return Connect(error);
}

}  // namespace userdic_test
