/*
 * Copies files, unpacks archives and writes desktop shortcuts from Windows-style paths and
 * Windows-1252 texts, noting what it wrote in a registry key. The copy, extract and link methods
 * map a path to an absolute Linux one, choose the executable bit, write atomically, and call
 * Record only after the write succeeded, so the key does not name an item that failed. The
 * shortcut creators differ in their default folder and in whether they first delete the recorded
 * old link; all of them end in CreateLink. Throughout, an empty reason text means success. Log
 * sink, error reporter, archive password and menu categories are shared state of the helper and
 * must be set before the calls that use them.
 */
#include "foundation/install/InstallHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "foundation/install/DesktopEntry.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileRecord.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/resources/Resources.h"
#include "platform/text/Cp1252.h"
#include "platform/zip/ZipReader.h"

namespace fs = std::filesystem;
using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::HRESULT;
using platform::S_OK;

namespace {

// Must stay lower case: HasExtension lowers the name it is given but compares with the extension
// as it stands.
constexpr std::string_view kLinkExtension = ".desktop";

// folder + name with exactly one "/" between them.
std::string Join(std::string_view folder, std::string_view name) { return JoinPath(folder, name, true); }

// The absolute Linux path of a path text about to be written.
fs::path ForWriting(const std::string& path) {
  // With the error code, a failure to find the current folder does not throw; the mapped path is
  // then used as it is. Normalizing works on the text alone, so "/opt/a/../b" becomes "/opt/b"
  // without following links. Records are made from this result, which is why they hold absolute
  // paths.
  std::error_code ec;
  fs::path mapped = platform::PathForWriting(path);
  fs::path absolute = fs::absolute(mapped, ec);
  return ec ? mapped : absolute.lexically_normal();
}

// The absolute Linux path of an existing item.
fs::path ForReading(const std::string& path) {
  // Differs from ForWriting only in the mapping used. Callers still have to test that the item is
  // there, since neither step here reports a missing one.
  std::error_code ec;
  fs::path mapped = platform::PathForReading(path);
  fs::path absolute = fs::absolute(mapped, ec);
  return ec ? mapped : absolute.lexically_normal();
}

// The text an install record holds for a written path.
std::string RecordText(const fs::path& path) { return platform::NativeTo1252(path); }

// A name counts as a program's when the mapping changes it. A name the mapping leaves alone gives
// false even if the file is a program, so the writers also look at the data or the source's mode.
bool IsProgramName(std::string_view name) { return platform::ProgramFileName(name) != name; }

// The literal is split after \x7F because "E" is a hex digit and would otherwise be read as part
// of the escape. Empty or very short data simply gives false.
bool StartsLikeProgram(std::string_view data) { return data.starts_with("\x7F" "ELF") || data.starts_with("#!"); }

// The length test keeps the subtraction below from wrapping around for names shorter than the
// extension. A name that consists of the extension alone also matches.
bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  return platform::MakeLower1252(name.substr(name.size() - extension.size())) == extension;
}

// The reason of the last failed system call.
std::string SystemMessage(int error) { return std::strerror(error); }

// A Windows command line split into arguments: blanks and tabs separate,
// double quotes group (and are dropped).
std::vector<std::string> SplitCommandLine(std::string_view line) {
  // "have" tells an empty quoted argument from no argument at all: a "" "b c" gives three
  // arguments, the second one empty, while a run of blanks adds none. A backslash is an ordinary
  // character here, and an unclosed quote takes the rest of the line into one argument.
  std::vector<std::string> args;
  std::string current;
  bool inQuotes = false;
  bool have = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) args.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next argument is
      // collected.
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(std::move(current));
  return args;
}

// The Linux path of a shortcut's target: the Windows path mapped, a program
// named by its Linux program file name.
fs::path TargetPath(const std::string& target) {
  // Only the file name at the end is exchanged; the folder part is kept by length. With a text of
  // 20 characters whose file name has 8, the first 12 stay and the mapped name follows them.
  std::string text = target;
  const std::string name = ExtractFileName(text);
  const std::string program = platform::ProgramFileName(name);
  if (program != name) text = text.substr(0, text.size() - name.size()) + program;
  return ForReading(text);
}

// True when the target is started as a program rather than opened as a
// document: named "*.exe", or an executable file that is not a folder.
bool IsProgramTarget(const std::string& target, const fs::path& path) {
  // The name is tested first, so a program that is not on the disk yet still gets a program's
  // shortcut. The second test uses stat, which follows links: a link to an executable file counts,
  // and one execute bit for owner, group or others is enough.
  if (IsProgramName(ExtractFileName(target))) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// The command of a shortcut to a program (with its arguments) or to a
// document or address (opened by the desktop's handler).
std::vector<std::string> ShortcutCommand(bool program, const std::string& pathOrUrlUtf8,
                                         const std::vector<std::string>& argumentsUtf8) {
  // Arguments are dropped for a document or address, because xdg-open is given just the item to
  // open. For a program the path comes first and each argument stays an element of its own, so
  // blanks inside one do not split it.
  if (!program) return {"xdg-open", pathOrUrlUtf8};
  std::vector<std::string> argv{pathOrUrlUtf8};
  argv.insert(argv.end(), argumentsUtf8.begin(), argumentsUtf8.end());
  return argv;
}

std::vector<std::string> ArgumentsUtf8(std::string_view commandLine1252) {
  // Splitting before converting is fine because the separators and the quote are ASCII and have
  // the same bytes in both encodings.
  std::vector<std::string> args = SplitCommandLine(commandLine1252);
  for (std::string& arg : args) arg = platform::Cp1252ToUtf8(arg);
  return args;
}

// True when `name` (entry or path) leads below `root` once existing links
// are followed: the deepest existing folder above it must lie in `root`.
bool StaysBelow(const fs::path& root, const fs::path& path) {
  // Both paths are resolved as far as they exist, and the rest is normalized as text, so a folder
  // not created yet can be tested too. An error counts as "not below", which makes the caller
  // refuse the entry.
  std::error_code ec;
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  const fs::path realPath = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto r = realRoot.begin();
  auto p = realPath.begin();
  // Whole names are compared, not characters: with root "/r/opt", "/r/opt/x" passes but "/r/optx"
  // fails at the second name. The root itself counts as below, which files at the top of an
  // archive need.
  for (; r != realRoot.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == realPath.end() || *p != *r) return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length of the sequence; 0 marks a byte that cannot
    // start one. For the Windows-1252 bytes of "Bänd", 0xE4 announces three bytes, but the "n"
    // after it is no continuation byte, so the text is not UTF-8.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// An archive entry's stored name as a Windows-1252 text with "/" between
// folders: archives made here store UTF-8, older ones Windows-1252.
std::string EntryName1252(std::string_view raw) {
  // Pure ASCII passes as UTF-8 and comes out the same either way. The encoding has to be settled
  // before the name is used, since it goes into both the log and the path on the disk.
  std::string name = IsValidUtf8(raw) ? platform::Utf8To1252(raw) : std::string(raw);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// The first bytes of a file (enough to see a program header).
std::string FileHead(const fs::path& file) {
  // A file that cannot be opened gives an empty text and a shorter one just its bytes, because
  // only the count actually read is returned. Both then count as no program.
  std::ifstream in(file, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  return std::string(head, static_cast<std::size_t>(in.gcount()));
}

// Whether an existing file is read-only (no write permission for its owner).
bool IsReadOnly(const fs::path& file) {
  // lstat looks at the item itself, so a symbolic link is not a regular file and gives false, as
  // does a missing file. Only the owner's write bit is examined, not whether this process could
  // write; the answer is therefore the same for root.
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

void CInstallHelper::Log(std::string_view line) const {
  // Without a sink the line is dropped, so the other methods can log without testing for one.
  if (m_logSink != nullptr) m_logSink->WriteLine(line);
}

std::optional<std::string_view> CInstallHelper::LoadResource(std::string_view type, int resourceId) const {
  // A missing resource is logged with 0 bytes and "nicht", and the empty optional is handed on;
  // callers test it before they use the data.
  const std::optional<std::string_view> resource = platform::FindResource(type, resourceId);
  Log(FormatPrintf("Ressource mit %d Bytes %s geladen...", resource ? static_cast<int>(resource->size()) : 0,
                   resource ? "erfolgreich" : "nicht"));
  return resource;
}

void CInstallHelper::ReportError(const std::string& message) const {
  // Reached from WriteAndRecord and ExtractFile. File copies, whole archives and shortcuts tell
  // the caller through their return value and the log alone.
  if (m_errorReporter) m_errorReporter(message);
}

int CInstallHelper::NextFileCopiedIndex(RecordRoot root, const std::string& subKey) const {
  // Without a record root, or with a key that cannot be opened or listed, numbering starts at 0.
  // Otherwise the result is one above the highest number found, and gaps are not filled:
  // "FileCopied0" and "FileCopied7" give 8.
  if (!root) return 0;
  platform::RegistryKey key;
  std::vector<platform::RegValueData> values;
  if (platform::RegistryKey::Open(*root, CRegValue(*root, subKey, "").GetFullKey(), key) != platform::RegResult::Ok ||
      key.EnumValues(values) != platform::RegResult::Ok) {
    return 0;
  }
  constexpr std::string_view kPrefix = "filecopied";
  int next = 0;
  for (const platform::RegValueData& value : values) {
    const std::string name = platform::MakeLower1252(value.name);
    // The name must be longer than the prefix, so a bare "FileCopied" without a number is passed
    // over. Both sides are lower case here, which makes the match independent of case.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const std::string digits = name.substr(kPrefix.size());
    // At most nine digits are accepted, so the largest number is 999999999 and adding one still
    // fits an int. A name such as "FileCopied12a" is not one of the numbered values and is
    // ignored.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    next = std::max(next, static_cast<int>(LeadingNumber(digits, INT32_MAX - 1)) + 1);
  }
  return next;
}

void CInstallHelper::Record(RecordRoot root, const std::string& subKey, const std::string& valueName,
                            const std::string& path) const {
  // A call without a root means that nothing is to be recorded, which lets callers pass their
  // arguments straight on without a test of their own.
  if (!root) return;
  CRegValue(*root, subKey, valueName).SetString(path);
}

bool CInstallHelper::CreateDirectorySafe(const std::string& folder) {
  Log(FormatPrintf("Erzeuge Verzeichnis %s ...", folder));
  if (folder.empty()) return false;
  const fs::path path = ForWriting(folder);
  std::error_code ec;
  fs::create_directories(path, ec);
  // The result of create_directories is not used, since it is also false for a folder that was
  // there before. Asking afterwards covers both cases and gives false when a file occupies the
  // path.
  return fs::is_directory(path, ec);
}

// The leading "::" reaches the free function; without it the method would call itself without end.
bool CInstallHelper::FileExists(const std::string& path) { return ::FileExists(path); }

std::string CInstallHelper::GetProgramsFolder() { return GetSpecialFolder(CSIDL_PROGRAMS); }

std::string CInstallHelper::GetSpecialFolder(int specialFolderId) {
  // An id not listed here leaves the folder empty. CreateLink takes an empty base folder as
  // failure, so an unknown id ends there as E_FAIL.
  fs::path folder;
  switch (specialFolderId) {
    case CSIDL_PROGRAMS: folder = platform::UserApplicationsFolder(); break;
    case CSIDL_STARTUP: folder = platform::UserAutostartFolder(); break;
    case CSIDL_COMMON_PROGRAMS: folder = platform::AllUsersApplicationsFolder(); break;
    case CSIDL_COMMON_STARTUP: folder = platform::AllUsersAutostartFolder(); break;
    default: break;
  }
  return folder.empty() ? std::string() : platform::NativeTo1252(folder);
}

std::string CInstallHelper::LinkFileName(std::string_view linkName) {
  std::string name(linkName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // Both Windows extensions have four characters. "Tools\Editor.lnk" becomes
  // "Tools/Editor.desktop", and a name that already ends in ".desktop" is left as it is. The
  // subfolder stays in the name; CreateLink creates it.
  if (HasExtension(name, ".lnk") || HasExtension(name, ".url")) name.resize(name.size() - 4);
  if (!HasExtension(name, kLinkExtension)) name += kLinkExtension;
  return name;
}

// --- files

bool CInstallHelper::CopyMemoryToFile(std::string_view data, const std::string& fileName, const std::string& folder,
                                      RecordRoot root, const std::string& subKey, const std::string& valueName) {
  // The file gets the mapped program name while the log shows the name the caller gave. The
  // folder's creation is not tested here: the write that follows decides the result.
  const std::string path = Join(folder, platform::ProgramFileName(fileName));
  Log(FormatPrintf("Kopiere Speicherbereich auf %s...", Join(folder, fileName)));
  CreateDirectorySafe(folder);
  Log("Schreibe Datei...");
  // Memory blocks never replace a file that was made read-only on purpose.
  return WriteAndRecord(ForWriting(path), data, IsProgramName(fileName) || StartsLikeProgram(data), true, root,
                        subKey, valueName);
}

bool CInstallHelper::CopyResourceToFile(int resourceId, const std::string& fileName, const std::string& folder,
                                        RecordRoot root, const std::string& subKey, const std::string& valueName) {
  Log(FormatPrintf("Kopiere %s auf %s...", fileName, folder));
  // The resource is looked up before the folder is created, so a missing one leaves nothing behind
  // on the disk. Unlike CopyMemoryToFile, this method passes false for keepReadOnly, and an
  // existing read-only file is not spared.
  const std::optional<std::string_view> resource = LoadResource("Binaries", resourceId);
  if (!resource) return false;
  CreateDirectorySafe(folder);
  Log("Schreibe Datei...");
  return WriteAndRecord(ForWriting(Join(folder, platform::ProgramFileName(fileName))), *resource,
                        IsProgramName(fileName) || StartsLikeProgram(*resource), false, root, subKey, valueName);
}

bool CInstallHelper::WriteAndRecord(const fs::path& target, std::string_view data, bool executable,
                                    bool keepReadOnly, RecordRoot root, const std::string& subKey,
                                    const std::string& valueName) {
  std::string reason;
  // The mode must be tested explicitly because it would not hold back a process running as root.
  // The refusal gets the wording of an ordinary access error and then takes the same path as a
  // failed write: logged, reported, not recorded.
  if (keepReadOnly && IsReadOnly(target)) {
    reason = "cannot write " + target.string() + ": " + SystemMessage(EACCES);
  } else {
    platform::AtomicWriteOptions options;
    options.executable = executable;
    reason = platform::WriteFileAtomically(target, data, options);
  }
  if (!reason.empty()) {
    Log("Fehler beim Schreiben: " + reason + " ...");
    ReportError(reason);
    return false;
  }
  Record(root, subKey, valueName, RecordText(target));
  return true;
}

bool CInstallHelper::CopyFile(const std::string& sourceFolder, const std::string& targetFolder,
                              const std::string& fileName, RecordRoot root, const std::string& subKey,
                              const std::string& valueName) {
  // True asks for the mapped program name at the target. CopyFiles passes false instead, so files
  // in a copied folder tree keep their names.
  return CopyOneFile(sourceFolder, targetFolder, fileName, true, root, subKey, valueName);
}

bool CInstallHelper::CopyOneFile(const std::string& sourceFolder, const std::string& targetFolder,
                                 const std::string& fileName, bool programName, RecordRoot root,
                                 const std::string& subKey, const std::string& valueName) {
  Log(FormatPrintf("Kopiere %s auf %s...", sourceFolder, targetFolder));
  fs::path source = ForReading(Join(sourceFolder, fileName));
  const std::string targetName = programName ? platform::ProgramFileName(fileName) : fileName;
  std::error_code ec;
  // The second name is tried only when the mapping changed it and the first file is not there. If
  // neither exists, the source stays missing and the copy further down fails with its reason.
  if (programName && targetName != fileName && !fs::exists(source, ec)) {
    // The medium may hold the program under its Linux name already.
    source = ForReading(Join(sourceFolder, targetName));
  }
  const fs::path target = ForWriting(Join(targetFolder, targetName));
  struct stat st {};
  // Read after the source has been settled, so the mode belongs to the file really copied. When
  // stat fails the answer is false, and FileHead of a missing file is empty, so neither test needs
  // a special case.
  const bool sourceExecutable = ::stat(source.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
  platform::AtomicWriteOptions options;
  options.executable = sourceExecutable || IsProgramName(fileName) || StartsLikeProgram(FileHead(source));
  // The target folder has to exist already; this method does not create it, and a missing one is
  // logged as "no such file or directory". CopyFiles creates each folder before it calls.
  if (!fs::is_directory(target.parent_path(), ec)) {
    Log("Fehler beim Schreiben: cannot copy to " + target.string() + ": " + SystemMessage(ENOENT) + " ...");
    return false;
  }
  const std::string reason = platform::CopyFileAtomically(source, target, options);
  if (!reason.empty()) {
    Log("Fehler beim Schreiben: " + reason + " ...");
    return false;
  }
  // The new file carries the mode chosen above, writable by its owner.
  Log("Setze Dateiattribute auf normal...");
  Record(root, subKey, valueName, RecordText(target));
  return true;
}

bool CInstallHelper::CopyFiles(const std::string& sourceFolder, const std::string& targetFolder,
                               const std::string& mask, std::uint32_t flags, RecordRoot root,
                               const std::string& subKey) {
  Log(FormatPrintf("Kopiere %s von %s auf %s...", mask, sourceFolder, targetFolder));
  // The whole list is gathered before the first copy, so files written during the copying do not
  // join it. A scan that finds nothing copies nothing and still returns true.
  CFileRecordList records;
  records.ScanFolder(sourceFolder, mask, (flags & COPY_SUBFOLDERS) != 0, CFileRecordList::ORDER_NONE, false,
                     nullptr, nullptr);
  // The copies are numbered on from the key's highest "FileCopied<n>", so a
  // second folder copy into the same key never replaces earlier records.
  const int firstIndex = NextFileCopiedIndex(root, subKey);
  // Record paths start with the source folder and one separator.
  std::size_t baseLength = sourceFolder.size();
  // The separator is added only if the source does not end in one. For "C:\Src" the base is 6 + 1
  // = 7, so the folder "C:\Src\doc\" leaves "doc\" and files directly in the source leave an empty
  // text. Testing for empty first is needed because back() must not be called on an empty string.
  if (sourceFolder.empty() || (sourceFolder.back() != '/' && sourceFolder.back() != '\\')) ++baseLength;

  for (int n = 0; n < records.GetSize(); ++n) {
    const CFileRecord& record = records.GetAt(n);
    const std::string folder = record.GetFolder();
    const std::string relative = folder.size() > baseLength ? folder.substr(baseLength) : std::string();
    const std::string name = record.GetFileName();
    const std::string targetDir = relative.empty() ? targetFolder : Join(targetFolder, relative);
    Log(FormatPrintf("Kopiere %s auf %s...", relative + name, targetDir));
    // The first failure ends the copy. Files copied up to then stay on the disk and keep their
    // records, as each was recorded right after its own copy.
    if (!CreateDirectorySafe(targetDir)) {
      Log("CreateDirectorySafe(" + targetDir + ") failed");
      return false;
    }
    // No record is passed down because the numbered one is written below. The name is not mapped
    // in this call, so the path built for that record is the one the file was copied to.
    if (!CopyOneFile(folder, targetDir, name, false, kNoRecord, {}, {})) {
      Log("CopyFile(" + folder + ", " + targetDir + ", " + name + " failed");
      return false;
    }
    // If the highest number in the key was 4, firstIndex is 5 and the third file (n = 2) becomes
    // "FileCopied7".
    Record(root, subKey, FormatPrintf("FileCopied%d", firstIndex + n), RecordText(ForWriting(Join(targetDir, name))));
  }
  return true;
}

// --- archives

bool CInstallHelper::ExtractFile(int resourceId, const std::string& fileName, const std::string& folder,
                                 RecordRoot root, const std::string& subKey, const std::string& valueName) {
  Log(FormatPrintf("Entpacke %s auf %s...", fileName, folder));
  const std::optional<std::string_view> resource = LoadResource("BinariesZipped", resourceId);
  Log("\xD6" "ffne Archiv...");
  platform::ZipReader reader;
  platform::ZipEntryInfo info;
  std::string data;
  bool extracted = false;
  // The order matters: the resource is tested before it is dereferenced, and the archive must be
  // open before an entry is asked for. Only the first entry is taken, and its stored name plays no
  // part; the file is named by fileName.
  if (resource && reader.OpenMemory(*resource).empty() && reader.GetEntryInfo(0, info)) {
    Log("Extrahiere Datei...");
    // Folders and symbolic links are turned down, since the data is to be written as an ordinary
    // file. It is read completely into memory first, so an entry that cannot be read creates
    // neither folder nor file.
    extracted = !info.isDirectory && !info.isSymlink && reader.ReadEntry(0, data, m_archivePassword).empty();
  }
  if (!extracted) {
    Log("Das Extrahieren ist fehlgeschlagen!");
    return false;
  }
  CreateDirectorySafe(folder);
  Log("Schreibe Datei...");
  const fs::path target = ForWriting(Join(folder, platform::ProgramFileName(fileName)));
  platform::AtomicWriteOptions options;
  // A stored Unix mode takes precedence over name and content: 0755 makes the file executable,
  // 0644 does not even if it is named like a program. Name and first bytes decide only when the
  // mode is 0.
  options.executable = info.unixMode != 0 ? (info.unixMode & 0111) != 0
                                          : IsProgramName(fileName) || StartsLikeProgram(data);
  const std::string reason = platform::WriteFileAtomically(target, data, options);
  if (!reason.empty()) {
    Log("Fehler!");
    Log(reason);
    ReportError(reason);
    return false;
  }
  Record(root, subKey, valueName, RecordText(target));
  return true;
}

bool CInstallHelper::ExtractArchive(int resourceId, const std::string& targetFolder, RecordRoot root,
                                    const std::string& subKey) {
  Log(FormatPrintf("Entpacke Archiv auf %s...", targetFolder));
  CreateDirectorySafe(targetFolder);
  const std::optional<std::string_view> resource = LoadResource("BinariesZipped", resourceId);
  Log("\xD6" "ffne Archiv...");
  platform::ZipReader reader;
  if (!resource || !reader.OpenMemory(*resource).empty()) {
    Log("Das Extrahieren hat fehlgeschlagen!");
    return false;
  }
  const fs::path base = ForWriting(targetFolder);
  // One bad entry does not stop the others: they are still written and recorded, and the method
  // returns false at the end. A false result therefore does not mean that the folder is empty.
  bool allDone = true;
  const std::size_t count = reader.GetEntryCount();
  for (std::size_t i = 0; i < count; ++i) {
    platform::ZipEntryInfo info;
    if (!reader.GetEntryInfo(i, info)) {
      Log("Das Extrahieren hat fehlgeschlagen!");
      allDone = false;
      continue;
    }
    // Archives made on Windows may separate folders with "\".
    const std::string name = EntryName1252(info.name);
    const std::string pathText = Join(targetFolder, name);
    // The "/" operator drops the left side when the right side is absolute, so the path cannot be
    // trusted to lie in the target folder until the tests below have passed. Nothing may be
    // written before them.
    const fs::path path = base / platform::MapWindowsPath(name);
    std::string reason;
    // The first test that fails supplies the reason. The name is tested in its stored form, then
    // the entry's type, and last the disk, where a link already present could lead elsewhere;
    // there the parent is tested, since the entry itself may not exist yet.
    if (!platform::IsSafeEntryName(info.name)) {
      reason = "refused: the name leaves the target folder";
    } else if (info.isSymlink) {
      reason = "refused: a symbolic link";
    } else if (!StaysBelow(base, path.parent_path())) {
      reason = "refused: the folder leads out of the target folder";
    }
    // A folder entry is finished here and gets no record. One that was refused does not enter this
    // branch and reaches the common error handling below.
    if (info.isDirectory && reason.empty()) {
      Log("Erzeuge Unterverzeichnis " + name + " ...");
      CreateDirectorySafe(pathText);
      continue;
    }
    if (!info.isDirectory) Log("Extrahiere Datei " + name + " ...");
    if (reason.empty()) {
      std::string data;
      // The entry is read before its folders are created, so a failure to read it leaves no empty
      // folders behind.
      reason = reader.ReadEntry(i, data, m_archivePassword);
      if (reason.empty()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // A folder made just now through a link would leave the target.
        if (!StaysBelow(base, path.parent_path())) {
          reason = "refused: the folder leads out of the target folder";
        } else {
          platform::AtomicWriteOptions options;
          options.executable =
              info.unixMode != 0 ? (info.unixMode & 0111) != 0 : IsProgramName(name) || StartsLikeProgram(data);
          reason = platform::WriteFileAtomically(path, data, options);
        }
      }
    }
    if (!reason.empty()) {
      Log("Fehler beim Schreiben der Datei " + pathText + ":" + reason);
      Log("Das Extrahieren hat fehlgeschlagen!");
      allDone = false;
      continue;
    }
    // The number is the entry's position in the archive, so folders and failed entries leave gaps:
    // a file, a folder and another file give "Zip0" and "Zip2".
    Record(root, subKey, FormatPrintf("Zip%d", static_cast<int>(i)), RecordText(path.lexically_normal()));
  }
  return allDone;
}

// --- shortcuts

bool CInstallHelper::DeleteRecordedShortcut(RecordRoot root, const std::string& subKey, const std::string& valueName) {
  if (!root) return false;
  const std::string recorded = CRegValue(*root, subKey, valueName).ReadString("");
  if (recorded.empty()) return false;
  const fs::path path = platform::MapWindowsPath(recorded);
  struct stat st {};
  // lstat finds a link whose target is gone, which stat would report as missing. For the same
  // reason unlink below removes the link itself and not what it points to.
  if (::lstat(path.c_str(), &st) != 0) return false;  // gone already
  if (!(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) || !HasExtension(path.filename().string(), kLinkExtension)) {
    return false;  // a record never makes us remove a folder or a foreign file
  }
  return ::unlink(path.c_str()) == 0;
}

std::string CInstallHelper::PolkitActionId(const fs::path& program) {
  std::string name = program.filename().string();
  // Only ASCII letters are lowered, by hand, so the id does not depend on the locale. Everything
  // except letters, digits and "-" becomes "-", byte by byte: "Dict_Host.bin" gives
  // "dict-host-bin", and a letter of two UTF-8 bytes gives "--". The folder has no influence, so
  // programs of the same file name share one id and one action file.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) c = '-';
  }
  return "com.dravelmonsen.kelmorad2012." + name;
}

fs::path CInstallHelper::PolkitActionFile(const fs::path& program) {
  return platform::PolkitActionsFolder() / (PolkitActionId(program) + ".policy");
}

std::string CInstallHelper::FormatPolkitAction(const fs::path& program, const std::string& name) {
  // The name must be UTF-8, as the document declares; CreateLink passes the one it has already
  // converted. The quotation marks, German and English style, are added before escaping, so the
  // whole piece is escaped once.
  const std::string quoted = XmlEscape("\xE2\x80\x9E" + name + "\xE2\x80\x9C");
  const std::string english = XmlEscape("\xE2\x80\x9C" + name + "\xE2\x80\x9D");
  // pkexec finds the action by the exec.path annotation, so it must hold the same path the
  // shortcut starts; CreateLink uses one path for both. "auth_admin" asks for an administrator in
  // all three session states without keeping the authorization, and allow_gui lets the program
  // reach the user's display.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd\">\n"
         "<policyconfig>\n"
         "  <vendor>Dravelmonsen</vendor>\n"
         "  <action id=\"" + PolkitActionId(program) + "\">\n"
         "    <description>" + XmlEscape(name) + "</description>\n"
         "    <message>Running " + english + " requires an administrator's password</message>\n"
         "    <message xml:lang=\"de\">F\xC3\xBCr " + quoted +
         " ist das Kennwort eines Administrators n\xC3\xB6tig</message>\n"
         "    <defaults>\n"
         "      <allow_any>auth_admin</allow_any>\n"
         "      <allow_inactive>auth_admin</allow_inactive>\n"
         "      <allow_active>auth_admin</allow_active>\n"
         "    </defaults>\n"
         "    <annotate key=\"org.freedesktop.policykit.exec.path\">" + XmlEscape(program.string()) + "</annotate>\n"
         "    <annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>\n"
         "  </action>\n"
         "</policyconfig>\n";
}

HRESULT CInstallHelper::CreateLink(LinkKind kind, const std::string& target, const std::string& linkName,
                                   const std::string& description, const std::string& baseFolder, RecordRoot root,
                                   const std::string& subKey, const std::string& valueName,
                                   OptionalText arguments, bool asAdministrator) {
  // An empty base comes from a special folder id that GetSpecialFolder does not know, when the
  // caller gave no folder either. It is tested first, so E_INVALIDARG for an empty target means
  // that the folder was in order.
  if (baseFolder.empty()) {
    Log("SHGetSpecialFolderLocation fehlgeschlagen");
    return E_FAIL;
  }
  if (target.empty()) return E_INVALIDARG;
  const std::string linkText = Join(baseFolder, LinkFileName(linkName));
  const fs::path linkPath = ForWriting(linkText);
  // The parent of the finished path is created rather than baseFolder, because the link name may
  // bring a subfolder of its own, as in "Tools\Editor".
  CreateDirectorySafe(platform::NativeTo1252(linkPath.parent_path()));

  CDesktopEntry entry;
  // The displayed name is the last part of the link name without its Windows extension:
  // "Tools\Editor.lnk" is shown as "Editor".
  entry.m_name = platform::Cp1252ToUtf8(ExtractFileName(linkName));
  for (std::string_view ext : {".lnk", ".url"}) {
    if (HasExtension(entry.m_name, ext)) entry.m_name.resize(entry.m_name.size() - ext.size());
  }
  entry.m_comment = platform::Cp1252ToUtf8(description);
  // An address is only converted to UTF-8. Mapping it like a path would change it, so TargetPath
  // is used in the other branch alone.
  if (kind == LinkKind::Address) {
    entry.m_exec = ShortcutCommand(false, platform::Cp1252ToUtf8(target), {});
  } else {
    const fs::path path = TargetPath(target);
    const bool program = IsProgramTarget(target, path);
    entry.m_exec = ShortcutCommand(program, path.string(),
                                   arguments.IsSet() ? ArgumentsUtf8(arguments.Or("")) : std::vector<std::string>());
    // The request has no effect for a document, whose command would start xdg-open and not the
    // target. The action file is written before the shortcut, so a failure here leaves no shortcut
    // that asks pkexec for an action that was not installed.
    if (asAdministrator && program) {
      // pkexec asks for an administrator's password, then starts the
      // program as root with the user's display, as its action allows.
      const fs::path action = PolkitActionFile(path);
      std::error_code ec;
      fs::create_directories(action.parent_path(), ec);
      const std::string failure = platform::WriteFileAtomically(action, FormatPolkitAction(path, entry.m_name));
      if (!failure.empty()) {
        Log("Fehler beim Schreiben: " + failure + " ...");
        return E_FAIL;
      }
      // The action file gets a value of its own beside the shortcut's, "Link1Policy" for "Link1".
      // It is recorded at once, so it stays known even if writing the shortcut fails afterwards.
      Record(root, subKey, valueName + "Policy", RecordText(action));
      // The program's path moves to second place and its arguments follow unchanged. With TryExec
      // a desktop can hide the entry where pkexec is not installed.
      entry.m_exec.insert(entry.m_exec.begin(), "pkexec");
      entry.m_tryExec = "pkexec";
    }
  }
  entry.m_categories = m_categories;
  const std::string reason = platform::WriteFileAtomically(linkPath, FormatDesktopEntry(entry));
  if (!reason.empty()) {
    Log("Fehler beim Schreiben: " + reason + " ...");
    return E_FAIL;
  }
  Record(root, subKey, valueName, RecordText(linkPath));
  Log("Erzeugen des Shortcuts ok");
  return S_OK;
}

HRESULT CInstallHelper::CreateShortcut(const std::string& target, const std::string& linkFileName,
                                       const std::string& description, const std::string& folder, RecordRoot root,
                                       const std::string& subKey, const std::string& valueName, std::uint16_t,
                                       int specialFolderId, OptionalText arguments, bool asAdministrator) {
  Log(FormatPrintf("Erzeuge Link auf %s unter %s mit Beschreibung %s", target, linkFileName, description));
  // A given folder takes precedence; the id matters only when the folder is empty. The unnamed
  // parameter is the hot key, which is accepted for the callers' sake and has no effect.
  const std::string base = folder.empty() ? GetSpecialFolder(specialFolderId) : folder;
  return CreateLink(LinkKind::Program, target, linkFileName, description, base, root, subKey, valueName, arguments,
                    asAdministrator);
}

HRESULT CInstallHelper::CreateRecordedShortcut(const std::string& target, const std::string& linkFileName,
                                               const std::string& description, const std::string& folder,
                                               RecordRoot root, const std::string& subKey,
                                               const std::string& valueName, std::uint16_t hotKey,
                                               int specialFolderId, OptionalText arguments, bool asAdministrator) {
  // The old shortcut must go first, because creating the new one overwrites the value that holds
  // its path. If name or folder changed, the old file would otherwise remain with no record. The
  // result is ignored: having nothing to delete is normal on a first installation.
  DeleteRecordedShortcut(root, subKey, valueName);
  return CreateShortcut(target, linkFileName, description, folder, root, subKey, valueName, hotKey, specialFolderId,
                        arguments, asAdministrator);
}

HRESULT CInstallHelper::CreateUrlShortcutInFolder(const std::string& url, const std::string& linkFileName,
                                                  const std::string& description, const std::string& folder,
                                                  RecordRoot root, const std::string& subKey,
                                                  const std::string& valueName, std::uint16_t,
                                                  int specialFolderId) {
  Log(FormatPrintf("Erzeuge Link auf %s unter %s mit Beschreibung %s", url, linkFileName, description));
  const std::string base = folder.empty() ? GetSpecialFolder(specialFolderId) : folder;
  // The empty braces leave the arguments unset, as an address takes none.
  return CreateLink(LinkKind::Address, url, linkFileName, description, base, root, subKey, valueName, {});
}

HRESULT CInstallHelper::CreateUrlShortcut(const std::string& url, const std::string& linkFileName,
                                          const std::string& description, const std::string& folder,
                                          RecordRoot root, const std::string& subKey, const std::string& valueName,
                                          std::uint16_t hotKey) {
  // The common programs folder is only the fallback for an empty folder argument.
  return CreateUrlShortcutInFolder(url, linkFileName, description, folder, root, subKey, valueName, hotKey,
                                   CSIDL_COMMON_PROGRAMS);
}

HRESULT CInstallHelper::CreateRecordedUrlShortcut(const std::string& url, const std::string& linkFileName,
                                                  const std::string& description, const std::string& folder,
                                                  RecordRoot root, const std::string& subKey,
                                                  const std::string& valueName, std::uint16_t hotKey) {
  // Same order as in CreateRecordedShortcut: the recorded path has to be read before the new link
  // replaces it.
  DeleteRecordedShortcut(root, subKey, valueName);
  return CreateUrlShortcut(url, linkFileName, description, folder, root, subKey, valueName, hotKey);
}

HRESULT CInstallHelper::CreateUserShortcut(const std::string& target, const std::string& linkName,
                                           const std::string& description, const std::string& folder,
                                           RecordRoot root, const std::string& subKey, const std::string& valueName,
                                           std::uint16_t hotKey, OptionalText arguments, bool asAdministrator) {
  // The user's own programs folder serves when no folder is given; CreateAllUsersShortcut differs
  // from this method in that id alone.
  return CreateShortcut(target, linkName, description, folder, root, subKey, valueName, hotKey, CSIDL_PROGRAMS,
                        arguments, asAdministrator);
}

HRESULT CInstallHelper::CreateAllUsersShortcut(const std::string& target, const std::string& linkName,
                                               const std::string& description, const std::string& folder,
                                               RecordRoot root, const std::string& subKey,
                                               const std::string& valueName, std::uint16_t hotKey,
                                               OptionalText arguments, bool asAdministrator) {
  return CreateShortcut(target, linkName, description, folder, root, subKey, valueName, hotKey,
                        CSIDL_COMMON_PROGRAMS, arguments, asAdministrator);
}

HRESULT CInstallHelper::CreateRecordedAllUsersShortcut(const std::string& target, const std::string& linkName,
                                                       const std::string& description, const std::string& folder,
                                                       RecordRoot root, const std::string& subKey,
                                                       const std::string& valueName, std::uint16_t hotKey,
                                                       OptionalText arguments, bool asAdministrator) {
  // Deletes by the recorded path, not by the new name, so a shortcut that was renamed or moved
  // between installations is found as well.
  DeleteRecordedShortcut(root, subKey, valueName);
  return CreateAllUsersShortcut(target, linkName, description, folder, root, subKey, valueName, hotKey, arguments,
                                asAdministrator);
}

bool CInstallHelper::SetShortcutTarget(const std::string& linkPath, const std::string& target,
                                       OptionalText arguments) {
  Log(FormatPrintf("Setze Target des Links %s auf %s", linkPath, target));
  std::string linkText = linkPath;
  // Only the Windows extensions are translated; another path is used as given, so a name without
  // an extension does not gain ".desktop" here, unlike in CreateLink.
  if (HasExtension(linkText, ".lnk") || HasExtension(linkText, ".url")) linkText = LinkFileName(linkText);
  const fs::path path = ForReading(linkText);
  std::string text;
  std::string exec;
  std::vector<std::string> oldArgv;
  struct stat st {};
  // Each test relies on the one before: a regular file, then its text, its Exec value and finally
  // the split command. A symbolic link is refused because lstat does not follow it. Nothing has
  // been written when one of them fails.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !platform::ReadWholeFile(path, text) ||
      !GetDesktopEntryValue(text, "Exec", exec) || !ParseExecLine(exec, oldArgv)) {
    Log("Queryinterface(iPersistFile...) fehlgeschlagen");
    return false;
  }
  const fs::path targetPath = TargetPath(target);
  const bool program = IsProgramTarget(target, targetPath);
  std::vector<std::string> args;
  // Arguments that are set replace the old ones, and an empty text clears them. Unset ones differ
  // in meaning from CreateLink, where they stand for none. A link that ran xdg-open hands nothing
  // on, since what followed it was the old document.
  if (arguments.IsSet()) {
    args = ArgumentsUtf8(arguments.Or(""));
  } else if (program && oldArgv.front() != "xdg-open") {
    args.assign(oldArgv.begin() + 1, oldArgv.end());
  }
  std::string updated;
  // The new text is built in memory and written only if the Exec value could be replaced, so a
  // failure leaves the old shortcut in place. The install record needs no change because the file
  // keeps its path.
  if (!ReplaceDesktopEntryValue(text, "Exec", FormatExecLine(ShortcutCommand(program, targetPath.string(), args)),
                                updated) ||
      !platform::WriteFileAtomically(path, updated).empty()) {
    return false;
  }
  Log("\xC4" "ndern des Shortcuts ok");
  return true;
}
