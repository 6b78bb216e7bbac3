#pragma once
// The connection tag of the configuration files DictHost.xml (the server's)
// and KelmoradAccessor.xml (the accessor's on the server machine):
//   <xml> ... <connection> ... <type port="46048" server="host">socket</type> ...
// The console reads the port and server from it and rewrites it when the
// administrator changes the connection data. A rewrite changes only that one
// start tag; every other byte of the file (comments, other elements, line
// ends) stays as it was.
#include <filesystem>
#include <string>
#include <string_view>

// The attributes of the connection tag as a reader of the file sees them
// (the `type` element in the first `connection` child of the root `xml`).
struct CConnectionTag {
  bool found = false;
  std::string port;
  std::string server;
};

// Reads the connection tag of a configuration text (entities decoded).
CConnectionTag ReadConnectionTag(std::string_view text);

// The port of a configuration text as the console finds the server: the
// number after the first `port="` of the text (its digits, as far as they
// go; 0 when none follow), or `defaultPort` when the text holds no `port="`.
int FindConfiguredPort(std::string_view text, int defaultPort);

// Replaces the start tag of the connection tag in `text` by
// `<type port="PORT" server="SERVER">` (a self-closing tag stays
// self-closing), the values XML-escaped; other attributes of the old tag are
// dropped. Comments, processing instructions and CDATA sections are skipped
// while looking for the tag. False, leaving `out` empty, when the text is no
// well-formed document with an `xml` root or has no such tag.
bool RewriteConnectionTag(std::string_view text, std::string_view port, std::string_view server, std::string& out);

// Rewrites the connection tag of the file at `file` in place: under the
// file's lock, the file is read as bytes, rewritten with
// RewriteConnectionTag and written to a temporary file that is renamed over
// it with the old file's mode. With `emptyIsNothing` a missing or empty file
// is left alone and counts as success. False, with the reason in `reason`
// and the file untouched, when it cannot be read or rewritten or the new
// text cannot be written.
bool RewriteConnectionFile(const std::filesystem::path& file, std::string_view port, std::string_view server,
                           bool emptyIsNothing, std::string& reason);
