#pragma once
// The bytes between automation callers and servers, on a per-user Unix
// domain socket. One connection stands for one object: it is opened by the
// caller, made an object by the first message, and closing it releases the
// object. Requests on a connection are answered strictly in order.
//
// Frame:   u32 length N (little-endian), then N bytes of payload;
//          1 <= N <= kMaxFrame, anything else is a broken peer and the
//          connection is closed.
// Payload: u8 message type, u32 call id (echoed by the reply), then fields.
// Fields:  u32 / i32 little-endian; text = u32 byte count + Windows-1252
//          bytes; value = u8 VARTYPE (0 empty, 3 I4, 8 text, 19 UI4), then
//          nothing, a u32, or a text.
//
// Requests (caller -> server) and their replies (type | 0x80):
//   0x01 Create         u32 protocol (kProtocolVersion), text CLSID
//   0x81                i32 HRESULT
//   0x02 GetIDsOfNames  text member name (compared without regard to case)
//   0x82                i32 HRESULT, i32 DISPID
//   0x03 Invoke         i32 DISPID, u8 flags (1 method, 2 property get,
//                       4 property put; scripts reading a member send 1|2),
//                       u32 argument count (<= kMaxArguments), the values
//                       in natural order (first argument first)
//   0x83                i32 HRESULT, u32 index of the argument at fault
//                       (when the HRESULT names one), value result
// Create must come first and only once; a server answers anything else
// before it, and a second Create, with E_UNEXPECTED.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"

namespace platform::wire {

inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr std::size_t kMaxFrame = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxArguments = 64;

enum MessageType : std::uint8_t {
  kCreate = 0x01,
  kGetIDsOfNames = 0x02,
  kInvoke = 0x03,
  kReply = 0x80,  // or-ed into the request type
};

// Invoke flags (the dispatch kinds).
inline constexpr std::uint8_t DISPATCH_METHOD = 1;
inline constexpr std::uint8_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint8_t DISPATCH_PROPERTYPUT = 4;

// Every field any message may carry; each type uses the ones listed above.
struct Message {
  std::uint8_t type = 0;
  std::uint32_t callId = 0;
  std::uint32_t protocol = 0;  // Create
  std::string text;            // Create: CLSID; GetIDsOfNames: name
  DISPID dispid = 0;           // Invoke, GetIDsOfNames reply
  std::uint8_t flags = 0;      // Invoke
  std::vector<CVariant> args;  // Invoke
  HRESULT hr = S_OK;           // replies
  std::uint32_t argErr = 0;    // Invoke reply
  CVariant result;             // Invoke reply
};

// The whole frame (length and payload) for `message`; empty when the
// payload would pass kMaxFrame or carry more than kMaxArguments values.
std::string EncodeFrame(const Message& message);

// Collects bytes from a stream and cuts them into messages.
class FrameReader {
 public:
  enum class Result { Message, NeedMore, Broken };

  void Append(const char* data, std::size_t size) { m_buffer.append(data, size); }
  // Takes the next whole message off the buffer. Broken for a frame length
  // out of bounds, an unknown type or fields that do not fill the payload
  // exactly; the reader stays broken and the connection should be closed.
  Result Next(Message& out);
  std::size_t Buffered() const { return m_buffer.size() - m_offset; }

 private:
  std::string m_buffer;
  std::size_t m_offset = 0;  // start of the unread bytes
  bool m_broken = false;
};

// Decodes one payload (without its length); false when it is malformed.
bool DecodePayload(std::string_view payload, Message& out);

}  // namespace platform::wire
