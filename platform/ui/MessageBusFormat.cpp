/*
 * Writes bus requests and replies as byte strings and reads them back. Encoders append fields
 * through Put and the decoders take them with Get in the same order and widths, so a change on one
 * side needs the same change on the other. Decoders hand decoded values to the caller only after
 * every check has passed.
 */
#include "platform/ui/MessageBusFormat.h"

#include <algorithm>

namespace platform::bus {

namespace {

// Emits the lowest byte first and drops whatever lies above `bytes`: Put(out, 0x0102, 2) appends
// 02, then 01.
void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads `bytes` little-endian bytes at `pos`; false when they are not there.
bool Get(std::string_view in, std::size_t& pos, int bytes, std::uint64_t& value) {
  // Comparing size with pos first keeps the unsigned subtraction from wrapping. On failure pos
  // stays where it was.
  if (in.size() < pos || in.size() - pos < static_cast<std::size_t>(bytes)) return false;
  value = 0;
  for (int i = 0; i < bytes; ++i) {
    // Without the step through unsigned char, a byte from 0x80 up would be sign-extended where
    // char is signed and set all the higher bits.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
  }
  pos += static_cast<std::size_t>(bytes);
  return true;
}

}  // namespace

std::string EncodeRequest(const Request& request) {
  std::string out;
  out.reserve(kRequestSize);
  Put(out, kMagic, 4);
  Put(out, kVersion, 2);
  Put(out, static_cast<std::uint16_t>(request.kind), 2);
  Put(out, request.handle, 4);
  Put(out, request.message, 4);
  Put(out, request.wParam, 8);
  Put(out, request.lParam, 8);
  return out;
}

bool DecodeRequest(std::string_view bytes, Request& out) {
  // The widths read below add up to 4+2+2+4+4+8+8 = 32, so after this check no Get can run short
  // and their results need no test.
  if (bytes.size() != kRequestSize) return false;
  std::size_t pos = 0;
  std::uint64_t magic, version, kind, handle, message, wParam, lParam;
  Get(bytes, pos, 4, magic);
  Get(bytes, pos, 2, version);
  Get(bytes, pos, 2, kind);
  Get(bytes, pos, 4, handle);
  Get(bytes, pos, 4, message);
  Get(bytes, pos, 8, wParam);
  Get(bytes, pos, 8, lParam);
  if (magic != kMagic || version != kVersion) return false;
  if (kind != static_cast<std::uint16_t>(RequestKind::List) && kind != static_cast<std::uint16_t>(RequestKind::Post)) {
    return false;
  }
  out.kind = static_cast<RequestKind>(kind);
  out.handle = static_cast<WindowHandle>(handle);
  out.message = static_cast<std::uint32_t>(message);
  out.wParam = wParam;
  out.lParam = lParam;
  return true;
}

std::string EncodePostReply(PostStatus status) {
  std::string out;
  Put(out, kMagic, 4);
  Put(out, static_cast<std::uint32_t>(status), 4);
  return out;
}

bool DecodePostReply(std::string_view bytes, PostStatus& out) {
  if (bytes.size() != kPostReplySize) return false;
  std::size_t pos = 0;
  std::uint64_t magic, status;
  Get(bytes, pos, 4, magic);
  Get(bytes, pos, 4, status);
  // Relies on the PostStatus values running from 0 to BadRequest without a gap; a status added
  // after it must move this bound.
  if (magic != kMagic || status > static_cast<std::uint32_t>(PostStatus::BadRequest)) return false;
  out = static_cast<PostStatus>(status);
  return true;
}

std::string EncodeListReply(const std::vector<BusWindow>& windows) {
  const std::size_t count = std::min<std::size_t>(windows.size(), kMaxWindowsPerProgram);
  std::string out;
  Put(out, kMagic, 4);
  Put(out, count, 4);
  for (std::size_t i = 0; i < count; ++i) {
    // Cut before the length is written, so a 600-byte title goes out as length 512 followed by 512
    // bytes.
    const std::string_view title = std::string_view(windows[i].title).substr(0, kMaxTitleBytes);
    Put(out, windows[i].handle, 4);
    Put(out, title.size(), 2);
    out.append(title);
  }
  return out;
}

bool DecodeListReply(std::string_view bytes, std::vector<BusWindow>& out) {
  out.clear();
  std::size_t pos = 0;
  std::uint64_t magic, count;
  // The order matters: magic and count are looked at only after their Get succeeded, and count is
  // bounded before it sizes the reserve below.
  if (bytes.size() > kMaxListReplySize || !Get(bytes, pos, 4, magic) || magic != kMagic ||
      !Get(bytes, pos, 4, count) || count > kMaxWindowsPerProgram) {
    return false;
  }
  // Collected locally, so a reply that breaks off halfway leaves `out` empty rather than partly
  // filled.
  std::vector<BusWindow> windows;
  windows.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t handle, length;
    if (!Get(bytes, pos, 4, handle) || !Get(bytes, pos, 2, length) || length > kMaxTitleBytes ||
        bytes.size() - pos < length) {
      return false;
    }
    windows.push_back({static_cast<WindowHandle>(handle), std::string(bytes.substr(pos, length))});
    pos += length;
  }
  if (pos != bytes.size()) return false;
  out = std::move(windows);
  return true;
}

}  // namespace platform::bus
