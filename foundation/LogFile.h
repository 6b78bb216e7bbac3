#pragma once
// An append-only text log. Each line is written with its own open and close,
// so other programs can read the log at any time. A log that has grown past
// its limit (1 GiB) is left alone and later lines go to a fresh file next to
// it ("trace-2.log", see MakeUniqueFileName).
#include <cstdint>
#include <string>
#include <string_view>

class CLogFile {
 public:
  static constexpr std::uint64_t kDefaultRollOverSize = 0x40000000;  // 1 GiB

  CLogFile() = default;
  virtual ~CLogFile() = default;
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Appends `text` and CR LF, preceded by the local time as
  // "%Y-%m-%d %H:%M:%S " when time stamps are on. Does nothing while the path
  // is empty; a line that cannot be written is lost (and counted, see
  // GetLostLines). When the
  // file is larger than the roll-over size, the path first moves to a unique
  // new name in the same folder and the line goes there.
  virtual void WriteLine(std::string_view text);
  // Sets the log path (Windows-1252, "\" or "/" separators; empty = logging
  // off). When it differs from the current one, the folders on it are created.
  virtual void SetPath(std::string_view path);
  virtual std::uint32_t GetTimestamps() const { return m_timestamps; }
  // Turns time stamps on (non-zero) or off; returns the previous setting.
  virtual std::uint32_t SetTimestamps(std::uint32_t value);
  // WriteLine of the current local time "%Y-%m-%d %H:%M:%S " and `text`.
  virtual void WriteTimestamped(std::string_view text);

  const std::string& GetPath() const { return m_path; }
  // How many lines could not be written (a refused link in the log's place,
  // a folder that cannot be written) since the path was last set.
  std::uint64_t GetLostLines() const { return m_lostLines; }
  // The size past which the log moves to a new file (tests lower it).
  void SetRollOverSize(std::uint64_t bytes) { m_rollOverSize = bytes; }
  // For logs that hold what users typed or copied: new files get mode 0600,
  // and a symbolic link in the log's place is not followed (the line is lost).
  void SetPrivate(bool value) { m_private = value; }
  // For logs a privileged program writes into a folder it did not make: a
  // symbolic link in the log's place is not followed, and anything but a
  // regular file there (a FIFO, a device) is not written to (the line is
  // lost). Private logs are treated so too.
  void SetNoFollow(bool value) { m_noFollow = value; }

 private:
  // Appends `line` as it stands, moving to a new file first when the log is
  // too large and `mayRollOver` (once per line, so a full fallback name
  // cannot loop).
  // Returns false when the line was lost.
  bool Append(const std::string& line, bool mayRollOver);

  std::string m_path;
  std::uint32_t m_timestamps = 0;
  std::uint64_t m_rollOverSize = kDefaultRollOverSize;
  bool m_private = false;
  bool m_noFollow = false;
  std::uint64_t m_lostLines = 0;
};
