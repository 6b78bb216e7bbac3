/*
 * Answers dictionary commands inside the process, on one engine set that the local backends share.
 * The constructor reads the feature switches and counts the backend; Init fills the shared set and
 * queues the login reply; Execute filters the command type and Handle picks the engine by language
 * and queues its reply. The set is guarded by one process-wide lock, while the commands of a
 * single backend are serialized by its own timed lock. Init has to run before Execute can find an
 * engine, unless another backend has already made it.
 */
#include "accessor/LocalBackend.h"

#include <cstdio>
#include <memory>

#include "engine/EngineSetup.h"
#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"

namespace {

// The escape \xF6 is the o-umlaut in Windows-1252; it ends before the "r" because that is no
// hexadecimal digit. A following letter from a to f would be read as part of the escape.
constexpr const char* kUserDicOffReply =
    "<xml><system type=\"error\" error=\"Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled\" "
    "errorno=\"-3\"></system></xml>";

constexpr const char* kUserChangesOffReply =
    "<xml><system type=\"userchanges\" error=\"Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled\" "
    "errorno=\"-3\"></system></xml>";

// What every local backend of the process shares.
struct SharedEngines {
  std::mutex lock;  // guards the pointers below; the engines themselves run on one thread
  CEngineSet set;  // the store and the DE and EN engines
  int backends = 0;
};

SharedEngines& Shared() {
  static SharedEngines shared;
  return shared;
}

int ReadSwitch(const char* name) {
  // The accessor keeps the default registry base for these values.
  CRegValue value(HKEY_LOCAL_MACHINE, "Settings\\", name);
  // Any nonzero value is reduced to 1, so a stored 5 is reported as 1 in the login reply.
  return value.ReadDWord(1) != 0 ? 1 : 0;
}

}  // namespace

CLocalBackend::CLocalBackend(CResultSink* owner, std::filesystem::path programFolder)
    : CBackend(owner), m_programFolder(std::move(programFolder)) {
  m_userDicEnabled = ReadSwitch("enableuserdic");
  m_macrosEnabled = ReadSwitch("enablemacros");
  m_bookEnabled = ReadSwitch("enablebook");
  // Counting here rather than in Init keeps the count balanced with the destructor even when Init
  // fails or is never called.
  std::lock_guard<std::mutex> guard(Shared().lock);
  ++Shared().backends;
}

CLocalBackend::~CLocalBackend() {
  SharedEngines& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  if (--shared.backends == 0) {
    // The engines go first, so none of those in the set outlives the store.
    shared.set.engines.clear();
    shared.set.store.reset();
  }
}

std::string CLocalBackend::StoreSetup(const std::string& configuration) {
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (!doc.FindElem("xml") || !doc.FindChildElem("userdic")) return configuration;
  std::string fullPath = doc.GetChildAttrib("fullpath");
  const std::string file = doc.GetChildAttrib("file");
  const std::string pair = doc.GetChildData();
  if (fullPath.empty() && !file.empty()) {
    // The program folder is shared and not writable; each user keeps his own
    // dictionary in his data folder.
    std::filesystem::path relative = platform::MapWindowsPath(file).relative_path();
    // relative_path drops the root because appending an absolute path with "/" would discard
    // DriveRoot. An explicit fullpath skips this step, and with neither attribute the
    // configuration is returned unchanged.
    fullPath = platform::NativeTo1252(platform::DriveRoot() / relative);
  }
  if (fullPath.empty()) return configuration;
  return "<xml><userdic fullpath=\"" + XmlEscape(fullPath) + "\">" + XmlEscape(pair) + "</userdic></xml>";
}

std::string CLocalBackend::SharedContentKey() {
  SharedEngines& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  for (const char* id : {"DE", "EN"}) {
    const auto found = shared.set.engines.find(id);
    if (found == shared.set.engines.end()) continue;
    // An engine of another class is passed over, and the search goes on from DE to EN. The key is
    // copied into the result before the lock is released.
    if (const auto* engine = dynamic_cast<const CRVMediumMemory*>(found->second.get())) return engine->GetContentKey();
  }
  return std::string();
}

bool CLocalBackend::Init(const std::string& sessionId, const std::string& configuration) {
  CBackend::Init(sessionId, configuration);
  bool result = true;
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (doc.FindElem("xml")) {
    CEngineSetupOptions options;
    options.makeEngine = [this](const std::string& id) -> std::unique_ptr<CDictionaryBase> {
      if (id != "DE" && id != "EN") return nullptr;  // the accessor serves these two only
      auto engine = std::make_unique<CRVMediumMemory>();
      engine->SetProgramFolder(m_programFolder);
      return engine;
    };
    options.storeSetup = StoreSetup(configuration);
    options.userDicInitCode = kErrorUserDicInit;
    options.languageInitCode = kErrorLanguageInit;
    options.stopAtFirstFailure = false;
    SharedEngines& shared = Shared();
    // Held through the whole setup so that two backends cannot both make the same missing engine.
    // The mutex is not recursive, so nothing called from SetUpEngines, makeEngine included, may
    // take it again.
    std::lock_guard<std::mutex> guard(shared.lock);
    result = SetUpEngines(configuration, options, shared.set, m_errors);
  }
  if (result) {
    char reply[256];
    // With one-digit switches the text is 170 characters long, well within the buffer; snprintf
    // would cut a longer one.
    std::snprintf(reply, sizeof reply,
                  "<xml><system type=\"login\"></system><system type=\"userdict\" enabled=\"%d\"></system>"
                  "<system type=\"macros\" enabled=\"%d\"></system><system type=\"book\" enabled=\"%d\"></system>"
                  "</xml>",
                  m_userDicEnabled, m_macrosEnabled, m_bookEnabled);
    QueueReply(reply);
  }
  return result;
}

bool CLocalBackend::Execute(const std::string& command) {
  CXmlDoc doc;
  doc.SetDoc(command);
  if (doc.FindElem("xml") && doc.FindChildElem("command")) {
    const std::string type = doc.GetChildAttrib("type");
    // This list must stay in step with Handle, whose last branches take any type other than the
    // first three for a change of user words. Another type let through here would reach
    // ChangeUserWords.
    if (type == "search" || type == "searchmw" || type == "getuserwords" || type == "changeuserwords") {
      Handle(type, command);
    }
  }
  return true;
}

void CLocalBackend::Handle(const std::string& type, const std::string& command) {
  std::unique_lock<std::timed_mutex> engineLock(m_engineLock, std::chrono::milliseconds(5000));
  // After five seconds without the lock the command ends with no reply.
  if (!engineLock.owns_lock()) return;
  CXmlDoc doc;
  doc.SetDoc(command);
  if (!doc.FindElem("xml") || !doc.FindChildElem("command") || doc.GetChildAttrib("type") != type) return;
  if (!doc.IntoElem()) return;
  doc.ResetChildPos();
  // A missing language element means DE, but an element with any other text, even an empty one,
  // selects EN below: "FR" gives EN.
  const std::string language = doc.FindChildElem("language") ? doc.GetChildData() : std::string("DE");
  CDictionaryBase* engine = nullptr;
  {
    SharedEngines& shared = Shared();
    // The lock covers the lookup only. The pointer stays usable afterwards because this backend is
    // itself counted, and the destructor clears the set only when the count reaches 0.
    std::lock_guard<std::mutex> guard(shared.lock);
    const auto found = shared.set.engines.find(language == "DE" ? "DE" : "EN");
    if (found != shared.set.engines.end()) engine = found->second.get();
  }
  std::string reply;
  if (type == "search") {
    if (engine != nullptr) engine->Search(command, reply, m_userDicEnabled);
  } else if (type == "searchmw") {
    if (engine != nullptr) engine->SearchMW(command, reply, m_userDicEnabled);
  } else if (type == "getuserwords") {
    if (m_userDicEnabled == 0) {
      reply = kUserDicOffReply;
    } else if (engine != nullptr) {
      engine->GetUserWords(command, reply);
    }
  } else if (m_userDicEnabled == 0) {
    reply = kUserChangesOffReply;  // switched off: nothing may change, as DictHost answers
  } else if (engine != nullptr) {
    engine->ChangeUserWords(command, reply);
  }
  // m_engineLock is still held here, so code reached from QueueReply must not call Execute on this
  // backend: one thread cannot take a timed_mutex twice.
  if (!reply.empty()) QueueReply(std::move(reply));
}
