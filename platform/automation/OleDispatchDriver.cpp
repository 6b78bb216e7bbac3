/*
 * Drives one remote automation object over one connection, a single call at a time. CreateDispatch
 * resolves the class, connects and asks for the object; name lookups and invocations then build a
 * message and hand it to Call, which sends it and waits for the matching reply. Two results are
 * kept apart: what Call returns tells whether a reply arrived, and the reply's own hr tells what
 * the server made of the request. A broken connection or malformed reply releases the object,
 * after which calls give RPC_E_DISCONNECTED until CreateDispatch succeeds again.
 */
#include "platform/automation/OleDispatchDriver.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/automation/Activation.h"
#include "platform/text/Cp1252.h"

using namespace platform;

bool COleDispatchDriver::CreateDispatch(std::string_view progId, HRESULT* error) {
  // The old object goes first, so a failed creation leaves the driver with none.
  ReleaseDispatch();
  auto fail = [error](HRESULT hr) {
    if (error != nullptr) *error = hr;
    return false;
  };
  std::string clsid;
  if (HRESULT hr = CLSIDFromProgID(progId, clsid); FAILED(hr)) return fail(hr);
  UniqueFd socket;
  pid_t pid = -1;
  if (HRESULT hr = ConnectClassServer(clsid, m_startTimeout, socket, pid); FAILED(hr)) return fail(hr);
  m_socket = std::move(socket);
  m_serverPid = pid;
  // Bytes left from an earlier connection would otherwise be read as the start of this one's first
  // frame.
  m_frames = wire::FrameReader();

  wire::Message request;
  request.type = wire::kCreate;
  request.protocol = wire::kProtocolVersion;
  request.text = clsid;
  wire::Message reply;
  HRESULT hr = Call(request, reply);
  // Call succeeds once a reply arrives, even one that refuses the object, so the reply's hr
  // decides.
  if (SUCCEEDED(hr)) hr = reply.hr;
  if (FAILED(hr)) {
    ReleaseDispatch();
    return fail(hr);
  }
  if (error != nullptr) *error = S_OK;
  return true;
}

void COleDispatchDriver::ReleaseDispatch() {
  m_socket.Reset();
  m_serverPid = -1;
  // Cached DISPIDs belong to the released object's class and could name other members in the next
  // one.
  m_names.clear();
}

HRESULT COleDispatchDriver::Call(wire::Message& request, wire::Message& reply) {
  if (!m_socket.Valid()) return RPC_E_DISCONNECTED;
  request.callId = m_nextCallId++;
  const std::string frame = wire::EncodeFrame(request);
  if (frame.empty()) return E_INVALIDARG;  // too many arguments or too large
  const auto deadline = std::chrono::steady_clock::now() + m_callTimeout;
  if (!SendAll(m_socket.Get(), frame, deadline)) {
    // SendAll gives no reason for failing, so the clock tells a time-out from a broken connection.
    if (std::chrono::steady_clock::now() >= deadline) return RPC_E_TIMEOUT;
    ReleaseDispatch();
    return RPC_E_DISCONNECTED;
  }
  char buffer[64 * 1024];
  for (;;) {
    // Buffered frames are used up before the socket is read, since one recv can bring several. A
    // reply already here is therefore returned even if the deadline has passed.
    switch (m_frames.Next(reply)) {
      case wire::FrameReader::Result::Message:
        // If call 7 timed out and call 8 is waiting, reply 7 is dropped here and the loop goes on
        // to reply 8.
        if (reply.callId != request.callId) continue;  // the late answer to a call that timed out
        if (reply.type != (request.type | wire::kReply)) {
          ReleaseDispatch();
          return RPC_E_INVALID_DATAPACKET;
        }
        return S_OK;
      case wire::FrameReader::Result::Broken:
        ReleaseDispatch();
        return RPC_E_INVALID_DATAPACKET;
      // This leaves only the switch, and the loop goes on to wait for more bytes.
      case wire::FrameReader::Result::NeedMore: break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return RPC_E_TIMEOUT;
    pollfd p{m_socket.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) {
      ReleaseDispatch();
      return RPC_E_DISCONNECTED;
    }
    // A slice that ran out or a signal goes back to the top, where the deadline is tested again.
    if (ready <= 0) continue;
    const ssize_t got = ::recv(m_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      m_frames.Append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      ReleaseDispatch();
      return RPC_E_DISCONNECTED;
    }
  }
}

HRESULT COleDispatchDriver::InvokeHelper(DISPID dispid, std::uint8_t flags, VARTYPE vtRet, CVariant* result,
                                         std::span<const CVariant> args, std::uint32_t* argErr) {
  wire::Message request;
  request.type = wire::kInvoke;
  request.dispid = dispid;
  request.flags = flags;
  request.args.assign(args.begin(), args.end());
  wire::Message reply;
  HRESULT hr = Call(request, reply);
  if (FAILED(hr)) return hr;
  // Set before the reply's hr is tested, so the caller gets it for a failed call too.
  if (argErr != nullptr) *argErr = reply.argErr;
  if (FAILED(reply.hr)) return reply.hr;
  if (result != nullptr) {
    // A failed conversion is reported after the member has already run, so its effects stand
    // despite the error.
    if (HRESULT converted = ChangeType(reply.result, vtRet, *result); FAILED(converted)) return converted;
  }
  // Returns the member's own code rather than S_OK, so success codes such as S_FALSE reach the
  // caller.
  return reply.hr;
}

HRESULT COleDispatchDriver::GetProperty(DISPID dispid, VARTYPE vtProp, CVariant& value) {
  return InvokeHelper(dispid, wire::DISPATCH_PROPERTYGET, vtProp, &value, {});
}

HRESULT COleDispatchDriver::SetProperty(DISPID dispid, const CVariant& value) {
  return InvokeHelper(dispid, wire::DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, std::span<const CVariant>(&value, 1));
}

HRESULT COleDispatchDriver::GetIDsOfNames(std::string_view name, DISPID& dispid) {
  // The upper-case key lets "Value" and "VALUE" share one entry, while the server is sent the name
  // as written.
  std::string key = MakeUpper1252(name);
  if (const auto found = m_names.find(key); found != m_names.end()) {
    dispid = found->second;
    return S_OK;
  }
  wire::Message request;
  request.type = wire::kGetIDsOfNames;
  request.text = std::string(name);
  wire::Message reply;
  HRESULT hr = Call(request, reply);
  if (FAILED(hr)) return hr;
  if (FAILED(reply.hr)) return reply.hr;
  dispid = reply.dispid;
  // Only successful lookups are stored, so an unknown name asks the server again each time.
  m_names.emplace(std::move(key), dispid);
  return S_OK;
}

HRESULT COleDispatchDriver::InvokeByName(std::string_view name, std::uint8_t flags, VARTYPE vtRet,
                                         CVariant* result, std::span<const CVariant> args, std::uint32_t* argErr) {
  DISPID dispid = 0;
  // The first use of a name costs two round trips, each with its own call timeout; later uses cost
  // one until the object is released.
  if (HRESULT hr = GetIDsOfNames(name, dispid); FAILED(hr)) return hr;
  return InvokeHelper(dispid, flags, vtRet, result, args, argErr);
}
