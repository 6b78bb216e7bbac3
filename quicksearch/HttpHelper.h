#pragma once
// CHttpHelper: one HTTP GET per call, on libcurl. Nothing is kept between
// calls: every operation makes its own transfer and closes it again. All
// operations report the same way: a result code (0 = success, see below), an
// error text and, when one arrived, the HTTP status.
//
// Transfers: redirects are followed (at most kMaxRedirects, http and https
// only), a proxy comes from the environment (http_proxy, https_proxy,
// no_proxy), https certificates and host names are verified. `timeout` (ms)
// bounds the whole transfer, from connecting to the reply's last byte, and
// each phase on its own: connecting, and any stretch in which no byte moves
// (the latter in whole seconds, rounded up). Replies have a size limit; a
// larger one ends the transfer with code 2 (IsReplyTooLarge tells it apart).
//
// The address of a request may carry secrets in its query (the intranet
// login): no error text ever holds the query part of the address.
//
// The operations block the calling thread for the whole transfer. A cancel
// flag (may be null) is polled while the transfer runs (also while no data
// moves, about once a second); another thread may set it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CXmlDoc;

// Progress of DownloadToTempFile: the position grows by each block's length.
class CHttpProgress {
 public:
  virtual ~CHttpProgress() = default;
  virtual std::int64_t GetPos() const = 0;
  virtual void SetPos(std::int64_t pos) = 0;
};

class CHttpHelper {
 public:
  // Result codes.
  static constexpr int kOk = 0;
  static constexpr int kFailed = 2;         // a step, the file or the reply size failed; its own text
  static constexpr int kBadArchive = 3;     // DownloadZipAndUnzip: the download is no readable archive
  static constexpr int kNotOpened = 10;     // the address could not be opened (malformed, scheme)
  static constexpr int kClientError = 11;   // HTTP status 400-499
  static constexpr int kServerError = 12;   // HTTP status 500-599
  static constexpr int kCancelled = 13;     // the cancel flag was set
  static constexpr int kBadAddress = 14;    // RawRequest: "Url to short" or "Invalid protocol"
  static constexpr int kNotXml = 50;        // CheckXmlResponse: the reply is no XML
  static constexpr int kNoResponseTag = 51; // CheckXmlResponse: no top-level `response`
  static constexpr int kNotSuccess = 52;    // CheckXmlResponse: `response` reports no success
  // Any other code is the Internet error number of a transfer failure, with
  // the transfer's own text: 12002 time-out, 12007 name not resolved, 12029
  // cannot connect, 12030 connection aborted, 12045 certificate not trusted,
  // 12152 invalid server response, 12156 redirect failed, 12157 other TLS
  // failure, 12004 any other.
  static constexpr int kErrorTimeout = 12002;
  static constexpr int kErrorInternal = 12004;
  static constexpr int kErrorNameNotResolved = 12007;
  static constexpr int kErrorCannotConnect = 12029;
  static constexpr int kErrorConnectionAborted = 12030;
  static constexpr int kErrorInvalidCa = 12045;
  static constexpr int kErrorInvalidServerResponse = 12152;
  static constexpr int kErrorRedirectFailed = 12156;
  static constexpr int kErrorSecureChannel = 12157;

  // Largest reply that Get, CheckXmlResponse and RawRequest keep.
  static constexpr std::size_t kMaxReplySize = std::size_t{8} << 20;
  // Largest download of DownloadToTempFile and largest entry DownloadZipAndUnzip unpacks.
  static constexpr std::uint64_t kMaxDownloadSize = std::uint64_t{256} << 20;
  static constexpr std::uint64_t kMaxUnzippedSize = std::uint64_t{64} << 20;
  static constexpr long kMaxRedirects = 5;

  using CancelFlag = std::atomic<bool>;

  CHttpHelper() = default;
  virtual ~CHttpHelper() = default;
  CHttpHelper(const CHttpHelper&) = delete;
  CHttpHelper& operator=(const CHttpHelper&) = delete;

  // The operations share these arguments: `url` (AddCacheBuster is applied
  // to it, except by RawRequest); `result` and `error`, emptied first and
  // filled; `status`, when not null, gets the HTTP status when one arrived;
  // `cancel`, when not null, is polled (set before the call: code 13 and
  // nothing is sent); `agent` the user agent text; `timeout` in ms. Every
  // operation returns its result code; a non-zero code with no other error
  // text gets "HTTP Error #<status>".

  // Reads the reply as text: every line end ("\r\n", "\n" or "\r") becomes
  // "\r\n" and every line, the last one included, ends with it. Status
  // 400-499 gives 11 and 500-599 gives 12, without content.
  virtual int Get(std::string url, std::string& result, std::string& error, std::uint32_t* status,
                  const CancelFlag* cancel, std::string_view agent, std::uint32_t timeout);

  // Reads the reply (line ends as they came) as XML into `doc`: 50 when it
  // does not parse, 51 "no response tag found" without a top-level
  // `response`, 52 with the text of its child `error` ("undefined error"
  // when missing) unless its attribute `success` is "True", "true" or "1".
  // `doc` stays loaded, positioned at `response`. Status errors as for Get.
  virtual int CheckXmlResponse(std::string url, CXmlDoc& doc, std::string& error, std::uint32_t* status,
                               const CancelFlag* cancel, std::string_view agent, std::uint32_t timeout);

  // Downloads into a new temporary file (MakeTempFileName) and gives entry 0
  // of that ZIP archive, byte for byte, in `result`: 0, or 3 when it is no
  // readable archive or its entry is larger than kMaxUnzippedSize. Download
  // failures keep their own code. The temporary file is removed again.
  virtual int DownloadZipAndUnzip(std::string url, std::string& result, std::string& error, std::uint32_t* status,
                                  const CancelFlag* cancel, std::string_view agent, std::uint32_t timeout);

  // Downloads the reply's bytes into the file `path` (Windows-1252, mapped;
  // created or truncated, mode 0600, a symbolic link there is not followed).
  // The progress object, when set, advances by every block; a set cancel
  // flag removes the file again and gives 13; a file that cannot be written
  // gives 2 with the reason. Nothing is written for status 400 and above.
  virtual int DownloadToTempFile(std::string url, const std::string& path, std::string& error,
                                 std::uint32_t* status, const CancelFlag* cancel, std::string_view agent,
                                 std::uint32_t timeout);

  // A request built from the parts of `url` itself (no cache buster, the
  // header "Pragma: no-cache"): an address shorter than 8 characters gives
  // 14 "Url to short", one that begins (in any case) with neither "http://"
  // nor "https://" 14 "Invalid protocol". "host:port" connects to that port
  // (default 80 and 443); the path is what follows the host ("/" when none).
  // The content is read whatever the status; 400-499 still gives 11 and
  // 500-599 12. A failed transfer gives 2 "Error sending HTTP Request".
  // Uses the time-out of Get's callers: 60 s.
  virtual int RawRequest(std::string url, std::string& result, std::string& error, std::uint32_t* status,
                         std::string_view agent);

  virtual CHttpProgress* GetProgress() const { return m_pProgress; }
  // Sets the progress object (not owned; null for none); returns the previous one.
  virtual CHttpProgress* SetProgress(CHttpProgress* progress);

  // The Content-Type header of the last reply ("" when none arrived).
  const std::string& GetContentType() const { return m_strContentType; }
  // The last transfer ended because the reply outgrew its size limit.
  bool IsReplyTooLarge() const { return m_bReplyTooLarge; }

  // Appends "?" (no "?" in `url` yet) or "&", then "MNO=" and MakeGuidText(),
  // so that no cache answers the request. Returns true.
  static bool AddCacheBuster(std::string& url);

 private:
  struct Transfer;
  int Perform(Transfer& transfer, const std::string& url, std::string& error, std::uint32_t* status,
              std::string_view agent, std::uint32_t timeout);

  CHttpProgress* m_pProgress = nullptr;
  std::string m_strContentType;
  bool m_bReplyTooLarge = false;
};

// Reads entry `index` of the ZIP archive file `path` (Windows-1252, mapped)
// whole into `data` (at most `maxSize` bytes). False, `data` empty, when the
// file is no readable archive, has no such entry or the entry is damaged or
// too large.
bool UnzipEntryToMemory(const std::string& path, std::string& data, std::size_t index,
                        std::uint64_t maxSize = CHttpHelper::kMaxUnzippedSize);
