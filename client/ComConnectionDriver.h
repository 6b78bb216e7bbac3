#pragma once
// ICOMConnectionDriver: the desktop client's late-bound view of the
// accessor's COMConnection object (ICOMConnection), one operation per member
// the client calls, by the member's DISPID. Texts travel as Windows-1252
// text, numbers as 32-bit signed values. The request methods (Login, Search,
// SearchMW, UserWords, UserChanges) return the accessor's error text, empty
// when the request was sent; completion is read from the matching ...Finished
// property.
//
// A call that fails below the object (the accessor ended, the call timed
// out) returns the empty text or 0 and leaves the reason in LastCallResult();
// the main window takes such a failure as a lost connection. The driver has
// no other state; releasing it releases the object. The operations are
// virtual so that tests can stand in for the accessor.
#include <cstdint>
#include <string>

#include "client/UserDicServices.h"
#include "platform/automation/OleDispatchDriver.h"

// It is also the user-dictionary logic's view of the accessor
// (IUserWordsAccess), so the user dictionary and import dialogs work on the
// main window's object.
class ICOMConnectionDriver : public COleDispatchDriver, public IUserWordsAccess {
 public:
  static constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";

  // The DISPIDs of ICOMConnection's members that the client calls.
  enum : DISPID {
    DISPID_LOGIN = 0x01,
    DISPID_LOGOUT = 0x02,
    DISPID_LOGINFINISHED = 0x07,
    DISPID_GETLASTERROR = 0x08,
    DISPID_REMOVELASTERROR = 0x09,
    DISPID_HASERRORS = 0x0A,
    DISPID_SEARCH = 0x0B,
    DISPID_SEARCHFINISHED = 0x0C,
    DISPID_GETSEARCHRESULT = 0x0D,
    DISPID_ISCONNECTED = 0x0E,
    DISPID_APPNAME = 0x0F,
    DISPID_USERWORDS = 0x10,
    DISPID_USERWORDSFINISHED = 0x11,
    DISPID_GETUSERWORDS = 0x12,
    DISPID_USERCHANGES = 0x13,
    DISPID_USERCHANGESFINISHED = 0x14,
    DISPID_USERDICENABLED = 0x15,
    DISPID_MACROSENABLED = 0x16,
    DISPID_BOOKENABLED = 0x17,
    DISPID_APPTYPE = 0x18,
    DISPID_SANAME = 0x19,
    DISPID_SAPHONE = 0x1A,
    DISPID_SAEMAIL = 0x1B,
    DISPID_DICNAME = 0x2E,
    DISPID_SEARCHMW = 0x31,
  };

  ICOMConnectionDriver() = default;
  virtual ~ICOMConnectionDriver() = default;

  // Creates the accessor object by its ProgID (starting the accessor's
  // server when its registration says how). False with the reason in
  // `*error` (see COleDispatchDriver::CreateDispatch).
  virtual bool Create(HRESULT* error);
  // Whether an object is held.
  virtual bool HasObject() const { return IsAttached(); }

  virtual std::string Login(const std::string& appName);
  virtual std::string Logout();
  virtual std::int32_t GetLoginFinished();
  // The oldest queued error text ("" when none).
  std::string GetLastError() override;
  void RemoveLastError() override;
  // The number of queued errors.
  std::int32_t GetHasErrors() override;
  virtual std::string Search(const std::string& language, const std::string& searchWord,
                             const std::string& likePattern, const std::string& direction, const std::string& startId,
                             const std::string& userStartId, std::int32_t resultCount);
  virtual std::int32_t GetSearchFinished();
  // The reply of the last search in `format` ("book": the engine's document).
  virtual std::string GetSearchResult(const std::string& format);
  std::int32_t GetIsConnected() override;
  virtual std::string GetAppName();
  std::string UserWords(const std::string& language) override;
  std::int32_t GetUserWordsFinished() override;
  std::string GetUserWords() override;
  std::string UserChanges(const std::string& changes) override;
  std::int32_t GetUserChangesFinished() override;
  virtual std::int32_t GetUserDicEnabled();
  virtual std::int32_t GetMacrosEnabled();
  virtual std::int32_t GetBookEnabled();
  // The edition: "EP" (workstation), "NW" (network) or "WEB".
  virtual std::string GetAppType();
  std::string GetSAName() override;
  virtual void SetSAName(const std::string& value);
  std::string GetSAPhone() override;
  virtual void SetSAPhone(const std::string& value);
  std::string GetSAEmail() override;
  virtual void SetSAEmail(const std::string& value);
  // The dictionary names ("|"-separated parts).
  virtual std::string GetDicName();
  virtual std::string SearchMW(const std::string& language, const std::string& searchWord,
                               const std::string& likePattern, const std::string& direction,
                               const std::string& startId, const std::string& userStartId, std::int32_t resultCount);

  // S_OK, or why the last call failed below the object.
  HRESULT LastCallResult() const { return m_lastResult; }
  bool LastCallFailed() const { return platform::FAILED(m_lastResult); }

 protected:
  // For stand-ins: the outcome of the call they answer.
  void SetLastCallResult(HRESULT result) { m_lastResult = result; }

 private:
  std::string CallText(DISPID dispid, std::uint8_t flags, std::initializer_list<CVariant> args = {});
  std::int32_t CallNumber(DISPID dispid, std::uint8_t flags, std::initializer_list<CVariant> args = {});
  void CallVoid(DISPID dispid, std::uint8_t flags, std::initializer_list<CVariant> args = {});

  HRESULT m_lastResult = platform::S_OK;
};
