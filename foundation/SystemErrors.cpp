/*
 * Turns an errno value into text by a linear search of a constant table, with strerror as the
 * fallback for codes that have no row. The table's texts are already Windows-1252 and go out as
 * they stand; the system's text is converted on the way, so both paths hand back one encoding.
 */
#include "foundation/SystemErrors.h"

#include <cerrno>
#include <cstring>

#include "platform/text/Cp1252.h"

namespace {

struct SystemErrorTexts {
  int error;
  const char* german;
  const char* english;
  const char* french;
};

// A \x escape takes in every hex digit that follows, so "entr\xE9" "e/sortie" is split: unsplit,
// the "e" would join the escape. Split likewise wherever a letter a-f or a digit follows.
constexpr SystemErrorTexts kTexts[] = {
    {EPERM, "Vorgang nicht erlaubt", "Operation not permitted", "Op\xE9ration non permise"},
    {ENOENT, "Datei oder Verzeichnis nicht gefunden", "No such file or directory",
     "Aucun fichier ou dossier de ce type"},
    {EIO, "Ein-/Ausgabefehler", "Input/output error", "Erreur d'entr\xE9" "e/sortie"},
    {EACCES, "Zugriff verweigert", "Permission denied", "Permission refus\xE9" "e"},
    {EBUSY, "Ger\xE4t oder Ressource belegt", "Device or resource busy", "P\xE9riph\xE9rique ou ressource occup\xE9"},
    {EEXIST, "Datei existiert bereits", "File exists", "Le fichier existe"},
    {ENOTDIR, "Ist kein Verzeichnis", "Not a directory", "N'est pas un dossier"},
    {EISDIR, "Ist ein Verzeichnis", "Is a directory", "Est un dossier"},
    {ETXTBSY, "Programmdatei wird gerade ausgef\xFChrt", "Text file busy", "Fichier texte occup\xE9"},
    {ENOSPC, "Kein Speicherplatz mehr auf dem Ger\xE4t", "No space left on device",
     "Aucun espace disponible sur le p\xE9riph\xE9rique"},
    {EROFS, "Dateisystem nur lesbar", "Read-only file system", "Syst\xE8me de fichiers accessible en lecture seulement"},
    {ENAMETOOLONG, "Dateiname zu lang", "File name too long", "Nom de fichier trop long"},
    {ELOOP, "Zu viele Ebenen symbolischer Verkn\xFCpfungen", "Too many levels of symbolic links",
     "Trop de niveaux de liens symboliques"},
    {EDQUOT, "Der zugewiesene Speicherplatz ist aufgebraucht", "Disk quota exceeded", "Quota d'espace disque d\xE9pass\xE9"},
};

}  // namespace

std::string SystemErrorMessage(int error, std::string_view language) {
  for (const SystemErrorTexts& texts : kTexts) {
    if (texts.error != error) continue;
    // Exact, case-sensitive match: "en" gets the German text, as does an empty language.
    return language == "EN" ? texts.english : language == "FR" ? texts.french : texts.german;
  }
  return platform::Utf8To1252(std::strerror(error));
}
