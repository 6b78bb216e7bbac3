/*
 * Hands the rows to the writer in order, with a result that starts at 1 and, once a failure sets
 * it to 0, stays there.
 */
#include "setup/server/FileTable.h"

CFileRow FileCheckPoint() { return CFileRow{}; }

int RunFileTable(const std::vector<CFileRow>& rows, IFileRowWriter& writer) {
  int result = 1;
  for (const CFileRow& row : rows) {
    if (row.kind == CFileRow::Kind::kCheckPoint) {
      if (writer.IsCancelled()) return 0;
      continue;
    }
    // After a failure a skipped row adds no progress either; check points are still honoured.
    if (result == 0 && row.failure != CFileRow::Failure::kAlways) continue;
    if (row.missing != 0 && !writer.OnMedium(row)) {
      writer.ReportMissing(row);
      return 0;
    }
    const bool written = writer.Write(row);
    if (written && row.mode != 0) writer.SetMode(row);
    if (row.progress != 0) writer.AddProgress(row.progress);
    if (!written) {
      if (row.failure == CFileRow::Failure::kEndsStep) return 0;
      if (row.failure == CFileRow::Failure::kFailsStep) result = 0;
    }
  }
  return result;
}
