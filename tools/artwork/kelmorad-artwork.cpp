// kelmorad-artwork <description file> <output folder>
//
// Renders every picture of an artwork description (ArtworkDescription.h) as
// <output folder>/<NAME>.png and writes <output folder>/artwork.qrc listing
// them below the resource prefix /kelmorad/artwork, for rcc. A bad
// description stops the build with "file: line N: what is wrong".
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artwork/ArtworkDescription.h"
#include "tools/artwork/ArtworkPainter.h"

// Works straight through and stops at the first failure, with 2 for a wrong argument count and 1
// for the rest. Pictures written before a failure stay in the folder, while artwork.qrc comes
// last, so a new list is written only once the pictures it names are in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelmorad-artwork <description file> <output folder>\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Sets the default font before any picture is rendered, so text drawn without a font of its own
  // does not follow the desktop settings of the build machine.
  QGuiApplication::setFont(QFont("Liberation Sans", 9));
  const QString descriptionPath = QString::fromLocal8Bit(argv[1]);
  const QString outDir = QString::fromLocal8Bit(argv[2]);

  QFile file(descriptionPath);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  const QByteArray text = file.readAll();
  std::vector<artwork::Item> items;
  std::vector<std::string> errors;
  // The view points into `text`, which therefore has to outlive the call.
  if (!artwork::ParseDescription(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), items,
                                 errors)) {
    for (const std::string& error : errors) std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "%s: cannot be created\n", argv[2]);
    return 1;
  }
  QString qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/kelmorad/artwork\">\n";
  for (const artwork::Item& item : items) {
    for (const auto& [name, image] : artwork::Render(item)) {
      const QString fileName = QString::fromStdString(name) + ".png";
      QSaveFile out(outDir + "/" + fileName);
      // QSaveFile writes to a temporary file until commit(), so a failed save leaves an earlier
      // picture of that name untouched.
      if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
        std::fprintf(stderr, "%s/%s: cannot be written\n", argv[2], fileName.toLocal8Bit().constData());
        return 1;
      }
      // rcc resolves names relative to the .qrc file, so the bare file name is enough within one
      // folder.
      qrc += "  <file>" + fileName + "</file>\n";
    }
  }
  qrc += "</qresource>\n</RCC>\n";
  QSaveFile out(outDir + "/artwork.qrc");
  if (!out.open(QIODevice::WriteOnly) || out.write(qrc.toUtf8()) < 0 || !out.commit()) {
    std::fprintf(stderr, "%s/artwork.qrc: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
