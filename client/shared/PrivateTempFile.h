#pragma once
// Temporary files that only the current user can read: files handed to other
// programs (a mail attachment, a list opened in a spreadsheet) keep a name
// the user recognises, so each lives in a folder of its own.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Creates the empty file `fileName` (Windows-1252; a plain name, no folder
// part, not "." or "..") in a new folder below the temporary folder ($TMPDIR,
// else /tmp). The folder is made with mode 0700 under a fresh random name,
// the file exclusively (never through an existing file or link) with mode
// 0600. Returns "" and sets `path`, or a readable reason (`path` empty).
std::string CreatePrivateTempFile(std::string_view fileName, std::filesystem::path& path);

// CreatePrivateTempFile, then writes `bytes` into the file.
std::string WritePrivateTempFile(std::string_view fileName, std::string_view bytes, std::filesystem::path& path);

// The private folders of files handed to other programs: each is removed
// once the program is done with it (Forget), and every one still kept when
// the object goes (the program that made them ends).
class CHandedOverFolders {
 public:
  CHandedOverFolders();
  ~CHandedOverFolders();
  CHandedOverFolders(const CHandedOverFolders&) = delete;
  CHandedOverFolders& operator=(const CHandedOverFolders&) = delete;

  // Keeps the folder of `file` (a file CreatePrivateTempFile made).
  void Keep(const std::filesystem::path& file);
  // Removes the folder of `file` with all it holds, when it is kept.
  void Forget(const std::filesystem::path& file);
  // Forget, callable from any thread and also after the object is gone
  // (then it does nothing).
  std::function<void()> Forgetter(const std::filesystem::path& file) const;
  // Removes every kept folder.
  void ForgetAll();

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
