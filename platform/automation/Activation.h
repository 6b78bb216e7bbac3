#pragma once
// Finding and starting automation servers for their callers.
//
// A class is found through HKEY_CLASSES_ROOT: "<ProgID>\CLSID" (when that is
// missing, "<ProgID>\CurVer" names the ProgID to follow, once), then
// "CLSID\<CLSID>\LocalServer32", whose default value is the absolute path of
// the server program (no arguments, no quoting: it is started directly).
// When nothing listens on the class's socket, the program is started with
// the single argument "-Embedding" (no shell), in a session of its own with
// its standard streams on /dev/null, and the caller waits until it listens.
// A program that anyone may write, or that belongs to another user (not
// root), is not started.
// Connecting and starting are serialised per class by a lock file, so two
// callers at once get one server.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/automation/LocalSocket.h"
#include "platform/automation/Variant.h"

namespace platform {

// The CLSID ("{...}", upper case) of a ProgID, or of a CLSID text given
// instead. CO_E_CLASSSTRING when the name is not registered.
HRESULT CLSIDFromProgID(std::string_view progId, std::string& clsid);

// The server program registered for `clsid` (Windows-1252 text as stored).
// REGDB_E_CLASSNOTREG when the class has no local server.
HRESULT LocalServerPath(std::string_view clsid, std::string& path);

// Connects to the server of `clsid`, starting it when needed and waiting at
// most `startTimeout` for it (REGDB_E_CLASSNOTREG, CO_E_SERVER_EXEC_FAILURE
// when it cannot be started or ends before it listens, RPC_E_TIMEOUT,
// E_ACCESSDENIED when the socket folder, the program or the peer is not
// ours). On success
// `out` is the connected socket and `serverPid` the server's process.
HRESULT ConnectClassServer(std::string_view clsid, std::chrono::milliseconds startTimeout, UniqueFd& out,
                           pid_t& serverPid);

}  // namespace platform
