/*
 * Wraps a COM automation object in typed C++ methods, each of which makes one dispatch call. The
 * public methods only choose the dispatch id, the kind of call and the arguments; CallText,
 * CallNumber and CallVoid do the work and record the outcome in m_lastResult. Failures are not
 * thrown here: they show as an empty text or 0, and the next call overwrites the recorded result.
 * Long requests are split into a start, a finished query and, for searches and user words, a
 * fetch; nothing here waits, so the caller has to poll. Create has to succeed before the other
 * calls can reach an object.
 */
#include "client/ComConnectionDriver.h"

namespace {

using platform::wire::DISPATCH_METHOD;
using platform::wire::DISPATCH_PROPERTYGET;
using platform::wire::DISPATCH_PROPERTYPUT;

}  // namespace

// Reports failure through the return value and `error`; this method does not set m_lastResult
// itself.
bool ICOMConnectionDriver::Create(HRESULT* error) { return CreateDispatch(kProgId, error); }

// An empty text is ambiguous: the object may have returned one, or the call may have failed. Only
// m_lastResult tells them apart. A result of 0x80004005, for example, is negative as an HRESULT,
// so SUCCEEDED is false and the text comes back empty.
std::string ICOMConnectionDriver::CallText(DISPID dispid, std::uint8_t flags, std::initializer_list<CVariant> args) {
  CVariant result;
  m_lastResult = InvokeHelper(dispid, flags, platform::VT_BSTR, &result, args);
  return platform::SUCCEEDED(m_lastResult) ? result.TakeText() : std::string();
}

// Like CallText, but asks for the result as a 32-bit integer. A failed call gives 0, the same as a
// property that holds 0, so a poll cannot tell "not yet" from "failed" by the number alone.
std::int32_t ICOMConnectionDriver::CallNumber(DISPID dispid, std::uint8_t flags,
                                              std::initializer_list<CVariant> args) {
  CVariant result;
  m_lastResult = InvokeHelper(dispid, flags, platform::VT_I4, &result, args);
  return platform::SUCCEEDED(m_lastResult) ? result.I4() : 0;
}

// Passes no place for a result, so m_lastResult is the only sign of whether the call worked.
void ICOMConnectionDriver::CallVoid(DISPID dispid, std::uint8_t flags, std::initializer_list<CVariant> args) {
  m_lastResult = InvokeHelper(dispid, flags, platform::VT_EMPTY, nullptr, args);
}

std::string ICOMConnectionDriver::Login(const std::string& appName) {
  return CallText(DISPID_LOGIN, DISPATCH_METHOD, {appName});
}
std::string ICOMConnectionDriver::Logout() { return CallText(DISPID_LOGOUT, DISPATCH_METHOD); }
std::int32_t ICOMConnectionDriver::GetLoginFinished() {
  return CallNumber(DISPID_LOGINFINISHED, DISPATCH_PROPERTYGET);
}
// Asks the object for its error text, which is separate from m_lastResult. This call overwrites
// m_lastResult too, so read that first if the earlier outcome still matters.
std::string ICOMConnectionDriver::GetLastError() { return CallText(DISPID_GETLASTERROR, DISPATCH_METHOD); }
void ICOMConnectionDriver::RemoveLastError() { CallVoid(DISPID_REMOVELASTERROR, DISPATCH_METHOD); }
std::int32_t ICOMConnectionDriver::GetHasErrors() { return CallNumber(DISPID_HASERRORS, DISPATCH_PROPERTYGET); }

std::string ICOMConnectionDriver::Search(const std::string& language, const std::string& searchWord,
                                         const std::string& likePattern, const std::string& direction,
                                         const std::string& startId, const std::string& userStartId,
                                         std::int32_t resultCount) {
  // The arguments follow the order of the parameters. Six of the seven are strings, so two swapped
  // ones would still compile and reach the object in the wrong places.
  return CallText(DISPID_SEARCH, DISPATCH_METHOD,
                  {language, searchWord, likePattern, direction, startId, userStartId, resultCount});
}
std::int32_t ICOMConnectionDriver::GetSearchFinished() {
  return CallNumber(DISPID_SEARCHFINISHED, DISPATCH_PROPERTYGET);
}
// Fetches the result in the given format as a separate call, meant for after GetSearchFinished
// reports the end.
std::string ICOMConnectionDriver::GetSearchResult(const std::string& format) {
  return CallText(DISPID_GETSEARCHRESULT, DISPATCH_METHOD, {format});
}
std::int32_t ICOMConnectionDriver::GetIsConnected() { return CallNumber(DISPID_ISCONNECTED, DISPATCH_PROPERTYGET); }
std::string ICOMConnectionDriver::GetAppName() { return CallText(DISPID_APPNAME, DISPATCH_PROPERTYGET); }
std::string ICOMConnectionDriver::UserWords(const std::string& language) {
  return CallText(DISPID_USERWORDS, DISPATCH_METHOD, {language});
}
std::int32_t ICOMConnectionDriver::GetUserWordsFinished() {
  return CallNumber(DISPID_USERWORDSFINISHED, DISPATCH_PROPERTYGET);
}
// Takes no language, unlike UserWords: that call starts the request with it, and this one collects
// the outcome.
std::string ICOMConnectionDriver::GetUserWords() { return CallText(DISPID_GETUSERWORDS, DISPATCH_METHOD); }
std::string ICOMConnectionDriver::UserChanges(const std::string& changes) {
  return CallText(DISPID_USERCHANGES, DISPATCH_METHOD, {changes});
}
std::int32_t ICOMConnectionDriver::GetUserChangesFinished() {
  return CallNumber(DISPID_USERCHANGESFINISHED, DISPATCH_PROPERTYGET);
}
// As with the other switches read here, a failed call looks like a value of 0.
std::int32_t ICOMConnectionDriver::GetUserDicEnabled() {
  return CallNumber(DISPID_USERDICENABLED, DISPATCH_PROPERTYGET);
}
std::int32_t ICOMConnectionDriver::GetMacrosEnabled() {
  return CallNumber(DISPID_MACROSENABLED, DISPATCH_PROPERTYGET);
}
std::int32_t ICOMConnectionDriver::GetBookEnabled() { return CallNumber(DISPID_BOOKENABLED, DISPATCH_PROPERTYGET); }
std::string ICOMConnectionDriver::GetAppType() { return CallText(DISPID_APPTYPE, DISPATCH_PROPERTYGET); }
std::string ICOMConnectionDriver::GetSAName() { return CallText(DISPID_SANAME, DISPATCH_PROPERTYGET); }
// Uses the same dispatch id as GetSAName; only the flag makes it a write. The phone and email
// pairs work the same way.
void ICOMConnectionDriver::SetSAName(const std::string& value) {
  CallVoid(DISPID_SANAME, DISPATCH_PROPERTYPUT, {value});
}
std::string ICOMConnectionDriver::GetSAPhone() { return CallText(DISPID_SAPHONE, DISPATCH_PROPERTYGET); }
void ICOMConnectionDriver::SetSAPhone(const std::string& value) {
  CallVoid(DISPID_SAPHONE, DISPATCH_PROPERTYPUT, {value});
}
std::string ICOMConnectionDriver::GetSAEmail() { return CallText(DISPID_SAEMAIL, DISPATCH_PROPERTYGET); }
void ICOMConnectionDriver::SetSAEmail(const std::string& value) {
  CallVoid(DISPID_SAEMAIL, DISPATCH_PROPERTYPUT, {value});
}
std::string ICOMConnectionDriver::GetDicName() { return CallText(DISPID_DICNAME, DISPATCH_PROPERTYGET); }
// Takes the same arguments in the same order as Search and differs only in the dispatch id, so a
// change to one argument list usually concerns both.
std::string ICOMConnectionDriver::SearchMW(const std::string& language, const std::string& searchWord,
                                           const std::string& likePattern, const std::string& direction,
                                           const std::string& startId, const std::string& userStartId,
                                           std::int32_t resultCount) {
  return CallText(DISPID_SEARCHMW, DISPATCH_METHOD,
                  {language, searchWord, likePattern, direction, startId, userStartId, resultCount});
}
