/*
 * Runs a quick search through an automation object that is driven by member names. Connect creates
 * the object, logs in and waits for the login; SendSearch connects if needed, starts the search,
 * waits for its flag, looks for queued errors and parses the reply into result entries. Failures
 * are shown through the host where they occur, so callers only see false. Releasing the object is
 * what marks the connection as lost, and the next search then starts with a new login.
 */
#include "quicksearch/AccessorBackend.h"

#include <cstdint>
#include <thread>

#include "foundation/PrintfFormat.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/automation/WireFormat.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;
using platform::CVariant;

namespace {

// The part of a "German|English|French" text for `language`.
std::string LanguagePart(const std::string& text, const std::string& language) {
  // For "A|B|C" the bars are at 1 and 3: DE gives "A", EN gives "B" and any other language "C".
  // Text without a bar is returned whole, and with a single bar every language but DE gets the
  // second part.
  const std::size_t first = text.find('|');
  if (first == std::string::npos) return text;
  if (language == "DE") return text.substr(0, first);
  const std::size_t second = text.find('|', first + 1);
  if (second == std::string::npos) return text.substr(first + 1);
  if (language == "EN") return text.substr(first + 1, second - first - 1);
  return text.substr(second + 1);
}

}  // namespace

CAccessorBackend::CAccessorBackend(CSearchHost& host) : m_host(host) {}

void CAccessorBackend::Release() { m_driver.ReleaseDispatch(); }

void CAccessorBackend::ReportErrorText(const std::string& text) {
  // The accessor's errors are documents "<xml><error>T|T|T</error><errorno>N</errorno></xml>".
  CXmlDoc doc;
  // Text that is not such a document is shown as it came, with code 0.
  std::string message = text;
  std::uint32_t code = 0;
  if (doc.SetDoc(text) && doc.FindElem("xml")) {
    if (doc.FindChildElem("error")) message = doc.GetChildData();
    // Searches again from the first child, so the two elements may come in either order.
    doc.ResetChildPos();
    if (doc.FindChildElem("errorno")) {
      code = static_cast<std::uint32_t>(LeadingNumber(doc.GetChildData(), INT32_MAX, NumberRule::kAtol));
    }
  }
  m_host.ShowMessage(LanguagePart(message, m_host.GetLanguage()), code, "");
}

bool CAccessorBackend::Call(const char* name, std::initializer_list<CVariant> args, CVariant& result) {
  // Asking for a method or a property at once lets this one helper serve both calls such as Search
  // and flags such as LoginFinished.
  const platform::HRESULT hr = m_driver.InvokeByName(
      name, platform::wire::DISPATCH_METHOD | platform::wire::DISPATCH_PROPERTYGET, platform::VT_BSTR, &result,
      std::span<const CVariant>(args.begin(), args.size()));
  if (platform::SUCCEEDED(hr)) return true;
  // After this IsAttached is false, which is how Connect notices a call that failed inside one of
  // its helpers.
  Release();
  ReportUnreachable(hr);
  return false;
}

void CAccessorBackend::ReportUnreachable(platform::HRESULT hr) {
  std::string message;
  FormatPrintfRuntime(m_host.LoadString(IDS_DICTIONARY_UNREACHABLE), message, platform::HResultText(hr));
  m_host.ShowMessage(message, static_cast<std::uint32_t>(hr), "");
}

void CAccessorBackend::WaitFlag(const char* name) {
  // At most 300 pauses of 50 ms, so about 15 seconds plus the time of the calls. Running out is
  // not reported here.
  for (int i = 0; i < kPollCount && m_driver.IsAttached(); ++i) {
    CVariant flag;
    if (!Call(name, {}, flag)) return;
    if (flag.Text() == "1") return;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool CAccessorBackend::ReportQueuedError() {
  CVariant count;
  if (!Call("HasErrors", {}, count) || count.Text() == "0" || count.Text().empty()) return false;
  CVariant text;
  // True although no text was fetched: Call has already shown a message, and the caller must still
  // stop.
  if (!Call("GetLastError", {}, text)) return true;
  // The text is in hand before the entry is removed, and it is shown whether or not the removal
  // works.
  CVariant none;
  Call("RemoveLastError", {}, none);
  ReportErrorText(text.Text());
  return true;
}

bool CAccessorBackend::Connect() {
  if (m_driver.IsAttached()) return true;
  platform::HRESULT hr = 0;
  if (!m_driver.CreateDispatch(kProgId, &hr)) {
    ReportUnreachable(hr);
    return false;
  }
  CVariant error;
  if (!Call("Login", {kApplication}, error)) return false;
  // Login answers with an error text; an empty one means it was accepted.
  if (!error.Text().empty()) {
    Release();
    ReportErrorText(error.Text());
    return false;
  }
  WaitFlag("LoginFinished");
  if (ReportQueuedError()) {
    Release();
    return false;
  }
  // Not simply true, because a call during the wait or the error check may have released the
  // object.
  return m_driver.IsAttached();
}

bool CAccessorBackend::Disconnect() {
  if (m_driver.IsAttached()) {
    CVariant ignored;
    // Invoked directly and not through Call, so a failed logout shows no message; the object is
    // released either way.
    m_driver.InvokeByName("Logout", platform::wire::DISPATCH_METHOD, platform::VT_EMPTY, &ignored, {});
  }
  Release();
  return true;
}

bool CAccessorBackend::SendSearch(const std::string& searchWord, const std::string& likePattern,
                                  std::vector<CResultEntry>& results) {
  if (!Connect()) return false;
  CVariant error;
  if (!Call("Search",
            {m_host.GetDictSourceLanguage(), searchWord, likePattern, "up", "0", "",
             static_cast<std::int32_t>(kResultCount)},
            error)) {
    return false;
  }
  if (!error.Text().empty()) {
    Release();
    ReportErrorText(error.Text());
    return false;
  }
  WaitFlag("SearchFinished");
  if (ReportQueuedError()) {
    Release();
    return false;
  }
  CVariant reply;
  if (!Call("GetSearchResult", {"macro"}, reply)) return false;
  CSearchReply parsed;
  // The accessor's texts are the system's own.
  if (!ParseSearchReply(reply.TakeText(), "text/xml; charset=windows-1252", parsed) || parsed.m_bError) {
    Release();
    ReportErrorText(ErrorReplyMessage(parsed));
    return false;
  }
  // Appended to what the caller already has, and only after every check, so a failed search adds
  // nothing.
  for (CResultEntry& entry : parsed.m_arrResults) results.push_back(std::move(entry));
  return true;
}
