/*
 * Filters a list of steps by edition and update state, then runs the rest in order.
 */
#include "setup/server/InstallSequence.h"

bool CInstallSequence::Gets(const CInstallation& installation, const Entry& entry) {
  return installation.Gets(entry.editions) && (!entry.onlyUpdatingPrevious || installation.UpdatesPrevious());
}

int CInstallSequence::Run(const CInstallation& installation) const {
  int result = 1;
  for (const Entry& entry : m_entries) {
    if (!Gets(installation, entry)) continue;
    // Once 0, the result stays 0, since no later chained entry gets run.
    if (entry.joins != Joins::kAlways && result == 0) continue;
    const int stepResult = entry.run();
    if (entry.joins == Joins::kChained) result = stepResult;
  }
  return result;
}
