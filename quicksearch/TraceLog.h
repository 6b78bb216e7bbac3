#pragma once
// CTraceLog: the quick-search tool's trace file (switched on by the setting
// UseErrorLog). Each line is appended with its own open and close and ends
// in CR LF; WriteTimestamped puts the local time "%Y-%m-%d %H:%M:%S " in
// front. An empty path writes nothing, and a line that cannot be written is
// lost without notice.
//
// The trace holds words users captured and pasted, so the file is private to
// its user (mode 0600, a symbolic link in its place is not followed). No
// caller ever writes a password into it.
#include "foundation/LogFile.h"

class CTraceLog : public CLogFile {
 public:
  CTraceLog() { SetPrivate(true); }
};
