/*
 * Turns a Message into one length-prefixed frame and back. Encoding appends the fields to a string
 * and patches the length in at the end; decoding runs a Cursor over the payload. The switches in
 * EncodeFrame and DecodePayload must name the same fields in the same order for each type.
 * FrameReader gathers stream bytes, cuts out one payload at a time for DecodePayload, and after a
 * broken frame answers Broken on every later call.
 */
#include "platform/automation/WireFormat.h"

#include <cstring>

namespace platform::wire {
namespace {

// Shifting fixes the byte order whatever the host uses: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
  char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                   static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  out.append(bytes, 4);
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

void PutValue(std::string& out, const CVariant& value) {
  out.push_back(static_cast<char>(value.Type()));
  switch (value.Type()) {
    case VT_I4: PutU32(out, static_cast<std::uint32_t>(value.I4())); break;
    case VT_UI4: PutU32(out, value.UI4()); break;
    case VT_BSTR: PutText(out, value.Text()); break;
    // VT_EMPTY ends up here: its type byte is the whole value.
    default: break;
  }
}

// Needs four readable bytes at p, which both callers check first. The bytes are read as unsigned
// because a negative char would sign-extend and overwrite the higher bytes.
std::uint32_t ReadU32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
         (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

// Reads fields off a payload; any overrun makes it fail for good.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : m_data(data) {}
  bool U8(std::uint8_t& out) {
    // The assignment both records the failure for Finished and returns false.
    if (m_data.size() < 1) return m_ok = false;
    out = static_cast<std::uint8_t>(m_data[0]);
    m_data.remove_prefix(1);
    return true;
  }
  bool U32(std::uint32_t& out) {
    if (m_data.size() < 4) return m_ok = false;
    out = ReadU32(m_data.data());
    m_data.remove_prefix(4);
    return true;
  }
  bool I32(std::int32_t& out) {
    std::uint32_t raw = 0;
    if (!U32(raw)) return false;
    out = static_cast<std::int32_t>(raw);
    return true;
  }
  bool Text(std::string& out) {
    std::uint32_t size = 0;
    // The count is held against what is left before anything is copied: a count of 10 with 3 bytes
    // remaining fails.
    if (!U32(size) || m_data.size() < size) return m_ok = false;
    out.assign(m_data.data(), size);
    m_data.remove_prefix(size);
    return true;
  }
  bool Value(CVariant& out) {
    std::uint8_t vt = 0;
    if (!U8(vt)) return false;
    switch (vt) {
      case VT_EMPTY: out = CVariant(); return true;
      case VT_I4: {
        std::int32_t v = 0;
        if (!I32(v)) return false;
        out = CVariant(v);
        return true;
      }
      case VT_UI4: {
        std::uint32_t v = 0;
        if (!U32(v)) return false;
        out = CVariant(v);
        return true;
      }
      case VT_BSTR: {
        std::string text;
        if (!Text(text)) return false;
        out = CVariant(std::move(text));
        return true;
      }
    }
    // The length of an unknown type is not known either, so nothing after it could be read.
    return m_ok = false;
  }
  // Bytes left over count as malformed, just like missing ones.
  bool Finished() const { return m_ok && m_data.empty(); }

 private:
  std::string_view m_data;
  bool m_ok = true;
};

}  // namespace

std::string EncodeFrame(const Message& message) {
  if (message.args.size() > kMaxArguments) return {};
  std::string out;
  PutU32(out, 0);  // length, filled in below
  out.push_back(static_cast<char>(message.type));
  PutU32(out, message.callId);
  switch (message.type) {
    case kCreate:
      PutU32(out, message.protocol);
      PutText(out, message.text);
      break;
    case kGetIDsOfNames: PutText(out, message.text); break;
    case kInvoke:
      PutU32(out, static_cast<std::uint32_t>(message.dispid));
      out.push_back(static_cast<char>(message.flags));
      PutU32(out, static_cast<std::uint32_t>(message.args.size()));
      for (const CVariant& arg : message.args) PutValue(out, arg);
      break;
    // Reply labels are the request type with the high bit set, here 0x01 | 0x80 = 0x81.
    case kCreate | kReply: PutU32(out, static_cast<std::uint32_t>(message.hr)); break;
    case kGetIDsOfNames | kReply:
      PutU32(out, static_cast<std::uint32_t>(message.hr));
      PutU32(out, static_cast<std::uint32_t>(message.dispid));
      break;
    case kInvoke | kReply:
      PutU32(out, static_cast<std::uint32_t>(message.hr));
      PutU32(out, message.argErr);
      PutValue(out, message.result);
      break;
    default: return {};
  }
  // The length does not count its own four bytes: a Create reply has 1 + 4 + 4 = 9 bytes of
  // payload in a frame of 13.
  const std::size_t payload = out.size() - 4;
  if (payload > kMaxFrame) return {};
  std::string length;
  PutU32(length, static_cast<std::uint32_t>(payload));
  std::memcpy(out.data(), length.data(), 4);
  return out;
}

bool DecodePayload(std::string_view payload, Message& out) {
  Cursor in(payload);
  // Resetting first gives fields that this type does not carry their defaults, even when the
  // caller reuses one Message.
  out = Message();
  if (!in.U8(out.type) || !in.U32(out.callId)) return false;
  switch (out.type) {
    case kCreate:
      // The && stops at the first field that fails. The result can be dropped because the Cursor
      // remembers the failure and Finished reports it below.
      in.U32(out.protocol) && in.Text(out.text);
      break;
    case kGetIDsOfNames: in.Text(out.text); break;
    case kInvoke: {
      std::uint32_t count = 0;
      if (!in.I32(out.dispid) || !in.U8(out.flags) || !in.U32(count)) return false;
      // Checked before the resize, so that a bad count cannot cause a huge allocation.
      if (count > kMaxArguments) return false;
      out.args.resize(count);
      for (CVariant& arg : out.args) {
        if (!in.Value(arg)) return false;
      }
      break;
    }
    case kCreate | kReply: in.I32(out.hr); break;
    case kGetIDsOfNames | kReply: in.I32(out.hr) && in.I32(out.dispid); break;
    case kInvoke | kReply: in.I32(out.hr) && in.U32(out.argErr) && in.Value(out.result); break;
    default: return false;
  }
  return in.Finished();
}

// NeedMore consumes nothing, so the caller appends more bytes and calls again. After Broken, `out`
// may be partly filled.
FrameReader::Result FrameReader::Next(Message& out) {
  if (m_broken) return Result::Broken;
  const std::size_t available = m_buffer.size() - m_offset;
  if (available < 4) return Result::NeedMore;
  const std::uint32_t length = ReadU32(m_buffer.data() + m_offset);
  // Tested before waiting for the payload, so an impossible length is refused as soon as its four
  // bytes are there.
  if (length == 0 || length > kMaxFrame) {
    m_broken = true;
    return Result::Broken;
  }
  // The subtraction cannot wrap, as at least four bytes are available. With 10 bytes buffered and
  // a length of 9, 6 < 9 means waiting.
  if (available - 4 < length) return Result::NeedMore;
  // The view points into m_buffer, so decoding must be done before the buffer is cleared or erased
  // below.
  const bool ok = DecodePayload(std::string_view(m_buffer).substr(m_offset + 4, length), out);
  m_offset += 4 + length;
  if (m_offset == m_buffer.size()) {
    m_buffer.clear();
    m_offset = 0;
  } else if (m_offset > 64 * 1024 && m_offset * 2 > m_buffer.size()) {
    // Reached only when more than half of the buffer is used up, so fewer bytes are moved than
    // were consumed: at offset 100000 of 150000, 50000 move.
    m_buffer.erase(0, m_offset);  // keep the buffer from growing with old frames
    m_offset = 0;
  }
  if (!ok) {
    m_broken = true;
    return Result::Broken;
  }
  return Result::Message;
}

}  // namespace platform::wire
