#pragma once
// CInstallSequence: the ordered list of the server setup's steps and the
// rules of running it. Each entry names its step, the editions it is for,
// whether it belongs only to the update of a found previous version, and
// how it joins the chain:
//   kChained      runs only while every chained step before it succeeded;
//                 its result becomes the run's result
//   kResultUnused runs only while the chain holds; its result is not used
//   kAlways       runs whatever happened before; its result is not used
// CServerInstaller builds the list of the installation's steps; the list
// knows nothing of what the steps do.
#include <functional>
#include <string>
#include <vector>

#include "setup/server/Installation.h"

class CInstallSequence {
 public:
  enum class Joins { kChained, kResultUnused, kAlways };

  struct Entry {
    std::string name;
    Editions editions = Editions::kAll;
    bool onlyUpdatingPrevious = false;
    Joins joins = Joins::kChained;
    std::function<int()> run;  // 1 success, 0 failure
  };

  explicit CInstallSequence(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

  // Runs the entries `installation` gets, in order: 1 when no chained step
  // failed, 0 when one did.
  int Run(const CInstallation& installation) const;
  // True when `installation` gets the entry.
  static bool Gets(const CInstallation& installation, const Entry& entry);

 private:
  std::vector<Entry> m_entries;
};
