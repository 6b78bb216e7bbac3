#pragma once
// CAccessorBackend: the quick-search tool's search in the build that the
// desktop client carries. It asks the accessor ("KelmoradAccessor2012.
// COMConnection2012", started by its registration when none runs) through
// ICOMConnection, as the client does: Login, then per search Search(language,
// word, like pattern, "up", "0", "", 100), SearchFinished polled every 50 ms
// (at most 300 times), HasErrors, and the reply in the accessor's macro form,
// which is the intranet page's reply document (SearchReply.h).
//
// The object is released at Disconnect (the accessor ends with its last
// object) and after a failed request; the next search logs in again.
// Failures are shown through the host: the accessor's error text in the
// user's language with its error number, or message 10051 when the accessor
// cannot be reached.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/OleDispatchDriver.h"
#include "quicksearch/SearchBackend.h"

class CAccessorBackend : public CSearchBackend {
 public:
  static constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";
  // The application name the tool logs in with (a caller like the macros).
  static constexpr const char* kApplication = "MACRO";
  static constexpr int kResultCount = 100;
  static constexpr int kPollCount = 300;
  static constexpr std::chrono::milliseconds kPollInterval{50};

  explicit CAccessorBackend(CSearchHost& host);

  // Creates the object and logs in; false (shown) when either fails.
  bool Connect() override;
  // Logs out and releases the object.
  bool Disconnect() override;
  bool SendSearch(const std::string& searchWord, const std::string& likePattern,
                  std::vector<CResultEntry>& results) override;

  bool IsAttached() const { return m_driver.IsAttached(); }
  // The accessor's process while attached (-1 otherwise).
  pid_t ServerProcessId() const { return m_driver.ServerProcessId(); }

 private:
  // Calls a member by name; false (shown) when the call itself fails.
  bool Call(const char* name, std::initializer_list<platform::CVariant> args, platform::CVariant& result);
  // Polls the flag property `name` until it is 1 (a flag that never turns
  // counts as finished, as the client does).
  void WaitFlag(const char* name);
  // Shows and removes the accessor's oldest queued error; false when none.
  bool ReportQueuedError();
  // Shows an error document or text of the accessor.
  void ReportErrorText(const std::string& text);
  // Message 10051 with the failed call's code.
  void ReportUnreachable(platform::HRESULT hr);
  void Release();

  CSearchHost& m_host;
  COleDispatchDriver m_driver;
};
