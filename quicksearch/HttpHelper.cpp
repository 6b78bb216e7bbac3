/*
 * Fetches http and https addresses through libcurl and delivers the reply as text, parsed XML, a
 * file or an unzipped entry. A request describes its destination and limits in a Transfer and
 * hands it to Perform; libcurl then calls Transfer's Write and Progress, whose flags Perform reads
 * before curl's own result code. Finish gives a failure without an error text a generic one.
 * Perform also resets and sets the content type and the too-large flag on the helper, so these
 * describe the last transfer it ran, and concurrent requests on one helper would overwrite each
 * other's.
 */
#include "quicksearch/HttpHelper.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"
#include "platform/zip/ZipReader.h"
#include "quicksearch/ToolUtilities.h"

namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitCurlOnce() {
  // Concurrent first requests wait here until the one global initialisation is complete.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The Internet error number of a failed transfer.
int InternetErrorOf(CURLcode code) {
  // Stops caused by the callbacks do not get here: Perform returns for a cancelled, oversized or
  // unwritable transfer before it translates the curl code.
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return CHttpHelper::kErrorTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return CHttpHelper::kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return CHttpHelper::kErrorCannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return CHttpHelper::kErrorConnectionAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return CHttpHelper::kErrorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return CHttpHelper::kErrorRedirectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return CHttpHelper::kErrorInvalidCa;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return CHttpHelper::kErrorSecureChannel;
    default:
      return CHttpHelper::kErrorInternal;
  }
}

// `text` without any copy of the query part of `url`, which may hold a login.
std::string WithoutQuery(std::string text, const std::string& url) {
  const std::size_t question = url.find('?');
  // Without a question mark, or with nothing after it, there is no query to mask.
  if (question == std::string::npos || question + 1 >= url.size()) return text;
  ReplaceAll(text, std::string_view(url).substr(question + 1), "...");
  return text;
}

// Every line end made "\r\n", the last line included.
std::string WithCrLfLines(const std::string& body) {
  std::string out;
  // Room for one added byte per 16 plus the final line end: a body of 1600 bytes reserves 1702.
  // More short lines only cost a reallocation.
  out.reserve(body.size() + body.size() / 16 + 2);
  std::size_t i = 0;
  while (i < body.size()) {
    const std::size_t end = body.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      out.append(body, i, std::string::npos);
      out += "\r\n";
      break;
    }
    out.append(body, i, end - i);
    out += "\r\n";
    // A "\r\n" pair is skipped as one line end; otherwise "a\r\nb" would gain an empty line. A
    // lone "\r" or "\n" advances by one byte, and an empty body stays empty.
    i = end + ((body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

// The comparison is exact, so other spellings such as "TRUE" count as no success.
bool IsSuccessText(const std::string& text) { return text == "True" || text == "true" || text == "1"; }

}  // namespace

// One transfer: where the bytes go and what stopped it.
struct CHttpHelper::Transfer {
  enum class Sink { Memory, File };
  Sink sink = Sink::Memory;
  std::string body;                    // Memory
  std::uint64_t limit = kMaxReplySize;
  std::uint64_t received = 0;
  std::string filePath;                // File: mapped path, opened at the first byte
  int fd = -1;
  // Stays true after the descriptor is closed, which tells DownloadToTempFile that there is a file
  // to remove.
  bool opened = false;
  std::string fileError;
  CHttpProgress* progress = nullptr;
  const CancelFlag* cancel = nullptr;
  bool failOnHttpError = true;         // no content for status 400 and above
  bool noCacheHeader = false;
  bool cancelled = false;
  bool tooLarge = false;

  ~Transfer() {
    if (fd >= 0) ::close(fd);
  }

  bool OpenFile() {
    if (fd >= 0) return true;
    // A file that was opened and closed again is not reopened, since O_TRUNC would wipe what has
    // been written.
    if (opened) return false;
    // O_NOFOLLOW makes the call fail when the last path component is a symbolic link. The mode
    // gives access to the owner alone, but applies only when the file is created here.
    fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fileError = std::strerror(errno);
    opened = fd >= 0;
    return opened;
  }

  // libcurl calls this for each block of the body, with the Transfer as `self`. A return value
  // other than the block's length makes it abort the transfer, so the flag or text set before each
  // `return 0` is what tells Perform the cause.
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
    Transfer& t = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    // Tested before anything is stored, so the body or file cannot exceed the limit. With 10 bytes
    // left, a block of 10 passes and one of 11 stops the transfer.
    if (t.received + length > t.limit) {
      t.tooLarge = true;
      return 0;
    }
    t.received += length;
    if (t.sink == Sink::Memory) {
      t.body.append(data, length);
    } else {
      // Opening only now means that a failed connection or an HTTP error leaves an existing file
      // at this path untouched.
      if (!t.OpenFile()) return 0;
      // A single write may take only part of the block, so the loop continues with the rest and
      // repeats a call interrupted by a signal.
      for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::write(t.fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          t.fileError = std::strerror(errno);
          return 0;
        }
        done += static_cast<std::size_t>(n);
      }
      // Adds to the present position instead of setting `received`, so progress already shown by
      // earlier work is kept.
      if (t.progress != nullptr) t.progress->SetPos(t.progress->GetPos() + static_cast<std::int64_t>(length));
    }
    if (t.cancel != nullptr && t.cancel->load()) {
      t.cancelled = true;
      return 0;
    }
    return length;
  }

  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer& t = *static_cast<Transfer*>(self);
    // libcurl also calls this while no data arrives, when Write could not notice the flag. A
    // nonzero result aborts the transfer.
    if (t.cancel != nullptr && t.cancel->load()) {
      t.cancelled = true;
      return 1;
    }
    return 0;
  }
};

bool CHttpHelper::AddCacheBuster(std::string& url) {
  url += url.find('?') == std::string::npos ? "?" : "&";
  url += "MNO=" + MakeGuidText();
  return true;
}

CHttpProgress* CHttpHelper::SetProgress(CHttpProgress* progress) {
  // The previous pointer is returned so that a caller can put it back afterwards.
  CHttpProgress* old = m_pProgress;
  m_pProgress = progress;
  return old;
}

int CHttpHelper::Perform(Transfer& transfer, const std::string& url, std::string& error, std::uint32_t* status,
                         std::string_view agent, std::uint32_t timeout) {
  InitCurlOnce();
  m_strContentType.clear();
  m_bReplyTooLarge = false;
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = "Error opening Internet";
    return kFailed;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // A string_view need not end in a NUL, which curl's string option requires.
  const std::string agentText(agent);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agentText.c_str());
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
  // requests run on several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // The first list covers only the address given; this one holds redirect targets to the same two
  // schemes.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // curl reads a total timeout of 0 as no limit, so 0 is raised to 1 ms.
  const long limit = static_cast<long>(timeout == 0 ? 1 : timeout);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limit);
  // The whole transfer, however slowly the bytes come ...
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit);
  // ... and any phase in which no byte moves.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Milliseconds are rounded up to whole seconds: 1500 gives 2, 60000 gives 60. A 0 would switch
  // the check off, so the least value is 1.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>((timeout + 999) / 1000 == 0 ? 1 : (timeout + 999) / 1000));
  // When on, a status of 400 or more ends the transfer with CURLE_HTTP_RETURNED_ERROR and its body
  // is not delivered.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, transfer.failOnHttpError ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // Progress reporting is off by default in curl; without this line the Progress callback would
  // not run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  // curl does not copy the header list, so its owner is declared outside this block and lives
  // until the transfer is over.
  if (transfer.noCacheHeader) {
    headers.reset(curl_slist_append(nullptr, "Pragma: no-cache"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }

  const CURLcode code = curl_easy_perform(c);
  long httpStatus = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &httpStatus);
  // Read after failures as well, so a 404 reaches the caller. If no response came, the caller's
  // value stays as it was.
  if (httpStatus > 0 && status != nullptr) *status = static_cast<std::uint32_t>(httpStatus);
  const char* contentType = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr) {
    // The text belongs to the curl handle and must be copied before the handle is released on
    // return.
    m_strContentType = contentType;
  }

  // The causes recorded by the callbacks come first, because curl itself reports such a stop only
  // as a general write or callback error. A cancellation wins over the others.
  if (transfer.cancelled) return kCancelled;
  if (transfer.tooLarge) {
    m_bReplyTooLarge = true;
    error = "Reply too large";
    return kFailed;
  }
  if (!transfer.fileError.empty()) {
    error = WithoutQuery(transfer.fileError, url);
    return kFailed;
  }
  if (code == CURLE_HTTP_RETURNED_ERROR) {
    // `error` stays empty here, so that Finish produces "HTTP Error #404" or the like.
    if (httpStatus >= 400 && httpStatus <= 499) return kClientError;
    if (httpStatus >= 500 && httpStatus <= 599) return kServerError;
  }
  if (code == CURLE_OK) return kOk;
  if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) return kNotOpened;
  error = WithoutQuery(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code), url);
  if (error.size() > 1024) error.resize(1024);
  if (error.empty()) error = "Unknown HTTP Error";
  return InternetErrorOf(code);
}

namespace {

// The opening steps of an operation: the cache buster, an empty error text;
// false when the cancel flag is set already (nothing is sent then).
bool Start(std::string& url, std::string& error, const CHttpHelper::CancelFlag* cancel) {
  CHttpHelper::AddCacheBuster(url);
  error.clear();
  return cancel == nullptr || !cancel->load();
}

// The closing rule of every operation.
int Finish(int code, std::string& error, const std::uint32_t* status) {
  // `status` must not be null, which is why the callers substitute a variable of their own for a
  // missing one.
  if (code != 0 && error.empty()) error = "HTTP Error #" + std::to_string(*status);
  return code;
}

}  // namespace

int CHttpHelper::Get(std::string url, std::string& result, std::string& error, std::uint32_t* status,
                     const CancelFlag* cancel, std::string_view agent, std::uint32_t timeout) {
  result.clear();
  std::uint32_t ownStatus = 0;
  std::uint32_t* statusOut = status != nullptr ? status : &ownStatus;
  if (!Start(url, error, cancel)) return Finish(kCancelled, error, statusOut);
  Transfer transfer;
  transfer.cancel = cancel;
  const int code = Perform(transfer, url, error, statusOut, agent, timeout);
  // Only a complete transfer delivers text; after a failure the result stays empty, whatever had
  // arrived.
  if (code == kOk) result = WithCrLfLines(transfer.body);
  return Finish(code, error, statusOut);
}

int CHttpHelper::CheckXmlResponse(std::string url, CXmlDoc& doc, std::string& error, std::uint32_t* status,
                                  const CancelFlag* cancel, std::string_view agent, std::uint32_t timeout) {
  std::uint32_t ownStatus = 0;
  std::uint32_t* statusOut = status != nullptr ? status : &ownStatus;
  if (!Start(url, error, cancel)) return Finish(kCancelled, error, statusOut);
  Transfer transfer;
  transfer.cancel = cancel;
  int code = Perform(transfer, url, error, statusOut, agent, timeout);
  if (code == kOk) {
    // The reply must pass three checks in turn: it parses, it has a "response" element, and that
    // element's "success" attribute is affirmative. The first one that fails decides the code.
    if (!doc.SetDoc(std::move(transfer.body))) {
      code = kNotXml;
    } else if (!doc.FindElem("response")) {
      code = kNoResponseTag;
      error = "no response tag found";
    } else if (!IsSuccessText(doc.GetAttribAt(doc.GetMainPos(), "success"))) {
      code = kNotSuccess;
      error = GetChildValue(doc, "error", "undefined error", false);
      // Looking up the error text moves the child position; resetting it lets the caller read the
      // response's children from the start.
      doc.ResetChildPos();
    }
  }
  return Finish(code, error, statusOut);
}

int CHttpHelper::DownloadToTempFile(std::string url, const std::string& path, std::string& error,
                                    std::uint32_t* status, const CancelFlag* cancel, std::string_view agent,
                                    std::uint32_t timeout) {
  std::uint32_t ownStatus = 0;
  std::uint32_t* statusOut = status != nullptr ? status : &ownStatus;
  if (!Start(url, error, cancel)) return Finish(kCancelled, error, statusOut);
  Transfer transfer;
  transfer.sink = Transfer::Sink::File;
  transfer.filePath = platform::PathForWriting(path);
  transfer.limit = kMaxDownloadSize;
  transfer.progress = m_pProgress;
  transfer.cancel = cancel;
  int code = Perform(transfer, url, error, statusOut, agent, timeout);
  // An empty reply still makes the (empty) file.
  if (code == kOk && !transfer.opened && !transfer.OpenFile()) {
    error = transfer.fileError;
    code = kFailed;
  }
  if (transfer.fd >= 0) {
    ::close(transfer.fd);
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another file.
    transfer.fd = -1;
  }
  // The file is our own: a cancelled download removes what it wrote.
  if (code == kCancelled && transfer.opened) ::unlink(transfer.filePath.c_str());
  return Finish(code, error, statusOut);
}

int CHttpHelper::DownloadZipAndUnzip(std::string url, std::string& result, std::string& error,
                                     std::uint32_t* status, const CancelFlag* cancel, std::string_view agent,
                                     std::uint32_t timeout) {
  result.clear();
  error.clear();
  std::uint32_t ownStatus = 0;
  std::uint32_t* statusOut = status != nullptr ? status : &ownStatus;
  // The archive goes through a temporary file because the unzip step works on a path. It is
  // removed below on success and failure alike.
  const std::string file = MakeTempFileName();
  int code = DownloadToTempFile(std::move(url), file, error, statusOut, cancel, agent, timeout);
  // Only the first entry, index 0, is extracted.
  if (code == kOk && !UnzipEntryToMemory(file, result, 0)) {
    result.clear();
    code = kBadArchive;
  }
  ::unlink(platform::PathForWriting(file).c_str());
  // A failed download already has its error text, so this adds one only for a bad archive.
  return Finish(code, error, statusOut);
}

int CHttpHelper::RawRequest(std::string url, std::string& result, std::string& error, std::uint32_t* status,
                            std::string_view agent) {
  result.clear();
  error.clear();
  std::uint32_t ownStatus = 0;
  std::uint32_t* statusOut = status != nullptr ? status : &ownStatus;
  const std::string lower = ToLowerUmlauts(url);
  if (lower.size() < 8) {
    error = "Url to short";
    return kBadAddress;
  }
  std::string scheme;
  int port = 0;
  if (lower.rfind("https://", 0) == 0) {
    scheme = "https://";
    port = 443;
  } else if (lower.rfind("http://", 0) == 0) {
    scheme = "http://";
    port = 80;
  } else {
    error = "Invalid protocol";
    return kBadAddress;
  }
  // Cut from the address as given, since upper and lower case can matter in a path. The scheme has
  // the same length in either case.
  const std::string rest = url.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  std::string host = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  const std::size_t colon = host.find(':');
  if (colon != std::string::npos) {
    port = static_cast<int>(LeadingNumber(std::string_view(host).substr(colon + 1), INT32_MAX, NumberRule::kAtol));
    host.resize(colon);
  }
  Transfer transfer;
  // The body of an error reply is wanted too. Statuses of 400 and above therefore come back from
  // Perform as kOk and are turned into codes below.
  transfer.failOnHttpError = false;
  transfer.noCacheHeader = true;
  const std::string target = scheme + host + ":" + std::to_string(port) + path;
  int code = Perform(transfer, target, error, statusOut, agent, 60000);
  if (code == kOk) {
    result = std::move(transfer.body);
    // The result keeps the body of the error reply although the code reports a failure.
    if (*statusOut >= 400 && *statusOut <= 499) code = kClientError;
    if (*statusOut >= 500 && *statusOut <= 599) code = kServerError;
  } else if (code != kFailed) {
    // Other transfer errors are reduced to one text and code, while a kFailed from Perform keeps
    // its own text, such as "Reply too large".
    error = "Error sending HTTP Request";
    code = kFailed;
  }
  return Finish(code, error, statusOut);
}

bool UnzipEntryToMemory(const std::string& path, std::string& data, std::size_t index, std::uint64_t maxSize) {
  data.clear();
  platform::ZipReader reader;
  // The reader answers with an error text, so an empty string means success.
  if (!reader.OpenFile(platform::PathForReading(path)).empty()) return false;
  if (!reader.ReadEntry(index, data, {}, maxSize).empty()) {
    // Drops whatever was unpacked before the failure, so false goes with empty data.
    data.clear();
    return false;
  }
  return true;
}
