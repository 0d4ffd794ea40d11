#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq::installer {

struct DecodedManifest;

// "manifest.json" at the top of an application bundle folder: who the bundle is and which file
// inside it is the program. Read strictly: exactly these five non-empty strings, and a program
// path that stays inside the bundle.
struct BundleManifest {
  static constexpr char kFileName[] = "manifest.json";
  static constexpr char kApplicationIdentifier[] = "ai.zenquill.mac";
  // A manifest is a few hundred bytes; anything far larger is not one.
  static constexpr qint64 kMaxBytes = 64 * 1024;
  // Files and folders walked to check a bundle's links; the application has a few hundred.
  static constexpr qsizetype kMaxEntries = 100'000;

  QString identifier;
  QString name;
  QString version;
  QString build;
  QString executable;  // relative to the bundle, e.g. "bin/zenquill"

  static DecodedManifest decode(const QByteArray& json);
  // Decodes the bundle's manifest; also refuses a bundle with a symbolic link (the program's or
  // any other, whether its target exists or not) that leads out of the bundle.
  static DecodedManifest read(const QString& bundlePath);

  QString executablePath(const QString& bundlePath) const { return bundlePath + QLatin1Char('/') + executable; }
  bool operator==(const BundleManifest&) const = default;
};

struct DecodedManifest {
  std::optional<BundleManifest> manifest;
  QString error;  // why there is none
};

}  // namespace zq::installer
