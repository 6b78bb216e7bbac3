#pragma once
// The bytes the message bus exchanges on its local sockets (MessageBus.h).
//
// A connection carries one request and its reply, then closes. All numbers
// are little-endian.
//
// Request, exactly 32 bytes:
//   u32 magic "KBUS" (0x5355424B)   u16 version (1)   u16 kind (1 list, 2 post)
//   u32 window handle               u32 message
//   u64 wParam                      u64 lParam (two's complement)
// A list request carries zeros after the kind.
//
// Post reply, 8 bytes: u32 magic, u32 status (PostStatus).
//
// List reply: u32 magic, u32 count (at most kMaxWindowsPerProgram), then per
// window: u32 handle, u16 title length (at most kMaxTitleBytes), the title's
// Windows-1252 bytes. Nothing follows the last window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A top-level window of any program of this user: (process id << 10) |
// serial, serial 1..1023, so it is never 0 and fits the 4 bytes a stored
// window handle has (process ids stay below 2^22 on Linux). The owning
// process is handle >> 10.
using WindowHandle = std::uint32_t;

inline constexpr unsigned kWindowSerialBits = 10;
inline constexpr std::uint32_t kMaxWindowsPerProgram = (1u << kWindowSerialBits) - 1;
// Longer titles are cut to this many bytes in the directory.
inline constexpr std::size_t kMaxTitleBytes = 512;

inline std::uint32_t WindowProcess(WindowHandle window) { return window >> kWindowSerialBits; }

// One entry of the window directory.
struct BusWindow {
  WindowHandle handle = 0;
  std::string title;  // Windows-1252

  bool operator==(const BusWindow&) const = default;
};

namespace bus {

inline constexpr std::uint32_t kMagic = 0x5355424B;
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kRequestSize = 32;
inline constexpr std::size_t kPostReplySize = 8;
inline constexpr std::size_t kMaxListReplySize = 8 + kMaxWindowsPerProgram * (4 + 2 + kMaxTitleBytes);

enum class RequestKind : std::uint16_t { List = 1, Post = 2 };

// What the owner of a window answers to a post.
enum class PostStatus : std::uint32_t {
  Queued = 0,     // handed to the window's event queue
  NotListed = 1,  // the message may not cross programs
  NoWindow = 2,   // no such window in that program (any more)
  BadRequest = 3,
};

struct Request {
  RequestKind kind = RequestKind::List;
  WindowHandle handle = 0;
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::uint64_t lParam = 0;
};

std::string EncodeRequest(const Request& request);
// False unless `bytes` is exactly one request of a known kind and version.
bool DecodeRequest(std::string_view bytes, Request& out);

std::string EncodePostReply(PostStatus status);
bool DecodePostReply(std::string_view bytes, PostStatus& out);

// Titles longer than kMaxTitleBytes are cut; at most kMaxWindowsPerProgram
// windows are written.
std::string EncodeListReply(const std::vector<BusWindow>& windows);
// False for a wrong magic, a count or length over the limits, a short or an
// overlong reply; `out` is then empty.
bool DecodeListReply(std::string_view bytes, std::vector<BusWindow>& out);

}  // namespace bus
}  // namespace platform
