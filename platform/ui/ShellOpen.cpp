/*
 * Checks a Windows-1252 target and passes it to the opener program as one argument.
 * ShellOpenArgument sorts targets by prefix into web addresses, file URLs and plain paths, the
 * last two ending in ExistingFile; ShellOpen starts nothing when it returns no value. The program
 * name is shared state, read and replaced under g_programMutex.
 */
#include "platform/ui/ShellOpen.h"

#include <QProcess>
#include <QUrl>
#include <filesystem>
#include <mutex>

#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace platform {
namespace {

std::mutex g_programMutex;
std::string g_program = "xdg-open";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ToLower1252(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) return false;
  return true;
}

std::optional<std::string> ExistingFile(const std::filesystem::path& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // An absolute path begins with "/", so a file named "-x" cannot reach the opener looking like an
  // option.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  return absolute.lexically_normal().string();
}

}  // namespace

std::optional<std::string> ShellOpenArgument(std::string_view target1252) {
  if (target1252.empty()) return std::nullopt;
  for (const char c : target1252)
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  if (StartsWithNoCase(target1252, "http://") || StartsWithNoCase(target1252, "https://")) {
    // Tolerant: a blank or a non-ASCII letter in a stored address is
    // percent-encoded rather than refused.
    const QUrl url(QString::fromStdString(Cp1252ToUtf8(target1252)), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toStdString();
  }
  if (StartsWithNoCase(target1252, "file://")) {
    const QUrl url(QString::fromStdString(Cp1252ToUtf8(target1252)), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return ExistingFile(std::filesystem::path(url.toLocalFile().toStdString()));
  }
  // Any other "scheme:" (mailto:, javascript:, ...) is refused; a drive
  // letter ("C:\...") is a path.
  const std::size_t colon = target1252.find(':');
  // "C:\a.txt" has its colon at index 1 and passes, "mailto:x" has it at 6 and does not. A file
  // name with a later colon is refused too.
  if (colon != std::string_view::npos && colon != 1) return std::nullopt;
  return ExistingFile(PathForReading(target1252));
}

bool ShellOpen(std::string_view target1252) {
  const std::optional<std::string> argument = ShellOpenArgument(target1252);
  if (!argument) return false;
  std::string program;
  {
    // Copies the name so that the lock is not held while the process starts.
    std::lock_guard lock(g_programMutex);
    program = g_program;
  }
  return QProcess::startDetached(QString::fromStdString(program), {QString::fromStdString(*argument)});
}

std::string ShellOpenProgram() {
  std::lock_guard lock(g_programMutex);
  return g_program;
}

std::string SetShellOpenProgram(std::string program) {
  std::lock_guard lock(g_programMutex);
  std::swap(program, g_program);
  return program;
}

}  // namespace platform
