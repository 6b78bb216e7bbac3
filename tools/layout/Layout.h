#pragma once
// The house's layout: the folders of the source tree, what each one is, and
// which folders' files a source may include, so that the programs do not
// come to lean on each other's insides again.
//
// The rules are lines of a text (tools/layout/layout.txt):
//   kit <folder> [<kit>...]   a library below the programs; it may include
//                             the kits named after it, and no other
//   program <folder>          a program's folder; it may include every kit,
//                             but no other program's folder
//   free <folder>             not checked (benchmarks measure programs from outside)
//   test-support <folder>     helpers the tests share: it may include every
//                             folder's files, and only tests, benchmarks and
//                             other test-support folders may include its own
//   allow <folder> <folder>   the first may include the second after all
//   allow-tests <folder> <folder>  the same for the first one's tests alone
// "#" starts a comment. A path belongs to the longest folder listed that it
// lies in. A source in a tests/ folder may also include every folder's
// tests/ helpers, the test-support folders and the build tools (tools/),
// which make its fixtures.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CLayout {
 public:
  enum class Kind { Kit, Program, Free, TestSupport };

  // Reads the rules. False, with the line and its fault in `error`, for an
  // unknown word, a folder listed twice, a folder named in a kit or allow
  // line that is not listed, a kit line naming something other than a kit,
  // or kits that may include each other in a circle.
  bool Parse(std::string_view text, std::string& error);

  // The listed folder `path` (relative to the source root, "/"-separated)
  // lies in; "" when none.
  std::string FolderOf(std::string_view path) const;

  // Why `source` may not include `included` (both relative to the source
  // root); "" when it may.
  std::string Check(std::string_view source, std::string_view included) const;

  // Every fault of the sources (*.h, *.cpp) below `root` (leaving out
  // hidden folders and build trees): "source: why" for each include of a
  // file of the tree that the rules forbid, in either form (#include "..."
  // and #include <...>), and each source outside every listed folder, in
  // path order. An include names the file the compiler reads: a quoted
  // name is looked for beside the including file first (so "../x/y.h" is
  // the file y.h of the folder x beside it), then below the root. Headers
  // the build generates are not in the tree and not checked.
  std::vector<std::string> CheckTree(const std::filesystem::path& root) const;

 private:
  // True when `kit` may include itself through the kits it names.
  bool ReachesItself(const std::string& kit) const;

  struct Folder {
    Kind kind;
    std::set<std::string> kits;  // a kit's: the kits it may include
  };
  std::map<std::string, Folder, std::less<>> m_folders;
  std::set<std::pair<std::string, std::string>> m_allowed;
  std::set<std::pair<std::string, std::string>> m_allowedInTests;
};
