#include "accessor/LocalBackend.h"

#include <cstdio>
#include <memory>

#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr const char* kUserDicInitText =
    "Initialisierung des Benutzerw\xF6rterbuches fehlgeschlagen!|Init of user dictionary failed!|"
    "L'initialisation du dictionnaire personnel a \xE9" "chou\xE9.";

constexpr const char* kUserDicOffReply =
    "<xml><system type=\"error\" error=\"Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled\" "
    "errorno=\"-3\"></system></xml>";

std::string LanguageInitText(const std::string& id) {
  return "Die Initialisierung der Sprache " + id +
         " ist fehlgeschlagen! Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her oder installieren Sie "
         "das Programm erneut!|Init of language " +
         id + " failed. Please restore original state or reinstall the whole program!|L'initialisation de la langue " +
         id +
         " a \xE9" "chou\xE9! Veuillez restaurer l'\xE9tat d'origine ou bien r\xE9installer le programme!";
}

// What every local backend of the process shares.
struct SharedEngines {
  std::mutex lock;  // guards the pointers below; the engines themselves run on one thread
  std::unique_ptr<CRVMediumMemory> de;
  std::unique_ptr<CRVMediumMemory> en;
  std::unique_ptr<CUserDicStore> store;
  int backends = 0;
};

SharedEngines& Shared() {
  static SharedEngines shared;
  return shared;
}

int ReadSwitch(const char* name) {
  // The accessor keeps the default registry base for these values.
  CRegValue value(HKEY_LOCAL_MACHINE, "Settings\\", name);
  return value.ReadDWord(1) != 0 ? 1 : 0;
}

}  // namespace

CLocalBackend::CLocalBackend(CResultSink* owner, std::filesystem::path programFolder)
    : CBackend(owner), m_programFolder(std::move(programFolder)) {
  m_userDicEnabled = ReadSwitch("enableuserdic");
  m_macrosEnabled = ReadSwitch("enablemacros");
  m_bookEnabled = ReadSwitch("enablebook");
  std::lock_guard<std::mutex> guard(Shared().lock);
  ++Shared().backends;
}

CLocalBackend::~CLocalBackend() {
  SharedEngines& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  if (--shared.backends == 0) {
    shared.de.reset();
    shared.en.reset();
    shared.store.reset();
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
    fullPath = platform::NativeTo1252(platform::DriveRoot() / relative);
  }
  if (fullPath.empty()) return configuration;
  return "<xml><userdic fullpath=\"" + XmlEscape(fullPath) + "\">" + XmlEscape(pair) + "</userdic></xml>";
}

std::string CLocalBackend::SharedContentKey() {
  SharedEngines& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.de) return shared.de->GetContentKey();
  if (shared.en) return shared.en->GetContentKey();
  return std::string();
}

bool CLocalBackend::Init(const std::string& sessionId, const std::string& configuration) {
  CBackend::Init(sessionId, configuration);
  bool result = true;
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (doc.FindElem("xml")) {
    SharedEngines& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (!shared.store) {
      auto store = std::make_unique<CUserDicStore>();
      if (!store->Init(StoreSetup(configuration))) {
        m_errors.AddErrorText(kUserDicInitText, kErrorUserDicInit);
        return false;
      }
      shared.store = std::move(store);
    }
    doc.ResetChildPos();
    while (doc.FindChildElem("language")) {
      const std::string id = doc.GetChildAttrib("id");
      const std::string file = doc.GetChildAttrib("file");
      const std::string data = doc.GetChildData();
      std::unique_ptr<CRVMediumMemory>* slot = id == "DE" ? &shared.de : id == "EN" ? &shared.en : nullptr;
      if (slot == nullptr || *slot) continue;
      const std::string setup = "<xml><language id=\"" + XmlEscape(id) + "\" file=\"" + XmlEscape(file) +
                                "\" nostaticdicts=\"1\">" + XmlEscape(data) + "</language></xml>";
      auto engine = std::make_unique<CRVMediumMemory>();
      engine->SetProgramFolder(m_programFolder);
      if (engine->Init(setup)) {
        engine->SetUserDic(shared.store.get());
        *slot = std::move(engine);
      } else {
        m_errors.AddErrorText(LanguageInitText(id), kErrorLanguageInit);
        while (engine->HasErrors()) {
          m_errors.AddErrorText(engine->GetFirstError(), engine->GetFirstErrorCode());
          engine->RemoveFirstError();
        }
        result = false;
      }
    }
  }
  if (result) {
    char reply[256];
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
    if (type == "search" || type == "searchmw" || type == "getuserwords" || type == "changeuserwords") {
      Handle(type, command);
    }
  }
  return true;
}

void CLocalBackend::Handle(const std::string& type, const std::string& command) {
  std::unique_lock<std::timed_mutex> engineLock(m_engineLock, std::chrono::milliseconds(5000));
  if (!engineLock.owns_lock()) return;
  CXmlDoc doc;
  doc.SetDoc(command);
  if (!doc.FindElem("xml") || !doc.FindChildElem("command") || doc.GetChildAttrib("type") != type) return;
  if (!doc.IntoElem()) return;
  doc.ResetChildPos();
  const std::string language = doc.FindChildElem("language") ? doc.GetChildData() : std::string("DE");
  CRVMediumMemory* engine = nullptr;
  {
    SharedEngines& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    engine = language == "DE" ? shared.de.get() : shared.en.get();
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
  } else if (engine != nullptr) {
    engine->ChangeUserWords(command, reply);
  }
  if (!reply.empty()) QueueReply(std::move(reply));
}
