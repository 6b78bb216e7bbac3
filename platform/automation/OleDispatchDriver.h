#pragma once
// The caller's side of an automation object: the dispatch driver that
// programs hold their objects through. It creates an object in its server
// (started when needed, see Activation.h), calls its members by DISPID or by
// name, and releases it. One driver is one object and one connection;
// releasing the driver (or the caller's death) releases the object.
//
// Calls are synchronous: the calling thread waits for the reply, at most
// the call time-out. A call that times out leaves the object in place (its
// late reply is skipped); a broken connection gives RPC_E_DISCONNECTED and
// detaches the driver. Use a driver from one thread at a time.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/LocalSocket.h"
#include "platform/automation/Variant.h"
#include "platform/automation/WireFormat.h"

class COleDispatchDriver {
 public:
  using HRESULT = platform::HRESULT;
  using DISPID = platform::DISPID;
  using VARTYPE = platform::VARTYPE;
  using CVariant = platform::CVariant;

  COleDispatchDriver() = default;
  // Releases the object.
  ~COleDispatchDriver() { ReleaseDispatch(); }
  COleDispatchDriver(COleDispatchDriver&&) noexcept = default;
  COleDispatchDriver& operator=(COleDispatchDriver&&) noexcept = default;
  COleDispatchDriver(const COleDispatchDriver&) = delete;
  COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

  // Creates a new object of the class named by `progId` (a ProgID, or a
  // CLSID in braces), releasing any object held before. False on failure,
  // with the reason in `*error` when given (CO_E_CLASSSTRING, REGDB_E_CLASSNOTREG,
  // CO_E_SERVER_EXEC_FAILURE, RPC_E_TIMEOUT, E_ACCESSDENIED, or the server's
  // own answer).
  bool CreateDispatch(std::string_view progId, HRESULT* error = nullptr);
  // Releases the object (closes its connection); nothing when none is held.
  void ReleaseDispatch();
  bool IsAttached() const { return m_socket.Valid(); }

  // Per-call time-out (default 30 s) and the bound for starting a server
  // (default 10 s).
  void SetCallTimeout(std::chrono::milliseconds timeout) { m_callTimeout = timeout; }
  void SetStartTimeout(std::chrono::milliseconds timeout) { m_startTimeout = timeout; }

  // Calls member `dispid` with `flags` (wire::DISPATCH_METHOD, _PROPERTYGET,
  // _PROPERTYPUT, or method|get) and `args` in natural order. The result is
  // converted to `vtRet` into `*result` (VT_EMPTY or a null `result`: no
  // result wanted). `*argErr`, when given, gets the index of the argument at
  // fault for DISP_E_TYPEMISMATCH and DISP_E_OVERFLOW.
  HRESULT InvokeHelper(DISPID dispid, std::uint8_t flags, VARTYPE vtRet, CVariant* result,
                       std::span<const CVariant> args, std::uint32_t* argErr = nullptr);
  HRESULT InvokeHelper(DISPID dispid, std::uint8_t flags, VARTYPE vtRet, CVariant* result,
                       std::initializer_list<CVariant> args, std::uint32_t* argErr = nullptr) {
    return InvokeHelper(dispid, flags, vtRet, result, std::span<const CVariant>(args.begin(), args.size()),
                        argErr);
  }
  // Property get and put by DISPID.
  HRESULT GetProperty(DISPID dispid, VARTYPE vtProp, CVariant& value);
  HRESULT SetProperty(DISPID dispid, const CVariant& value);

  // The DISPID of a member name, any letter case (DISP_E_UNKNOWNNAME);
  // answers are remembered for the object's life.
  HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid);
  // Looks the name up, then calls as InvokeHelper does.
  HRESULT InvokeByName(std::string_view name, std::uint8_t flags, VARTYPE vtRet, CVariant* result,
                       std::span<const CVariant> args, std::uint32_t* argErr = nullptr);

  // The process of the object's server; -1 when detached.
  pid_t ServerProcessId() const { return m_serverPid; }

 private:
  // Sends `request` and waits for its reply.
  HRESULT Call(platform::wire::Message& request, platform::wire::Message& reply);

  platform::UniqueFd m_socket;
  platform::wire::FrameReader m_frames;
  std::uint32_t m_nextCallId = 1;
  pid_t m_serverPid = -1;
  std::map<std::string, DISPID> m_names;  // upper-case name -> DISPID
  std::chrono::milliseconds m_callTimeout{30000};
  std::chrono::milliseconds m_startTimeout{10000};
};
