/*
 * Decodes and checks a bundle's manifest, a JSON object of exactly five non-empty strings. decode
 * checks shape and keys. read additionally checks the bundle on disk: the executable's real path
 * and every link must resolve inside the bundle, and the number of entries is capped.
 * linkDestination walks a link's relative target part by part, so a target that cannot be proven
 * to stay inside is rejected.
 */
#include "installer/InstallerKit/BundleManifest.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace zq::installer {
namespace {

// The order matters, because decode builds the manifest positionally: identifier, name, version,
// build, executable.
const QStringList kKeys{QStringLiteral("identifier"), QStringLiteral("name"), QStringLiteral("version"),
                        QStringLiteral("build"), QStringLiteral("executable")};

DecodedManifest failure(QString why) { return {std::nullopt, std::move(why)}; }

// Example: "bin/app" passes. "/bin/app", "bin//app", "bin/", "" and "bin/../x" all fail.
bool staysInside(const QString& relative) {
  if (relative.startsWith(QLatin1Char('/'))) return false;
  for (const QString& part : relative.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
  }
  return true;
}

// The link's target as written, without following anything.
std::optional<QByteArray> linkTarget(const QString& link) {
  // A result that fills the whole buffer may have been truncated, so it is refused rather than
  // used.
  QByteArray target(4096, '\0');
  const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target.data(), size_t(target.size()));
  if (length < 0 || length >= target.size()) return std::nullopt;
  target.truncate(length);
  return target;
}

// Where a link leads, walked the way the kernel walks it: each part that exists is resolved
// (links included) before the next ".." applies; parts that do not exist yet are taken as written,
// and a ".." after one of those is not trusted. No value: it cannot be shown to stay anywhere.
std::optional<QString> linkDestination(const QString& link) {
  const auto target = linkTarget(link);
  // Absolute and empty targets are refused outright, so only relative ones are walked.
  if (!target || target->isEmpty() || target->startsWith('/')) return std::nullopt;
  // The walk starts from the canonical folder holding the link, not the link itself.
  QString at = QFileInfo(QFileInfo(link).absolutePath()).canonicalFilePath();
  bool missing = false;
  for (const QString& part : QFile::decodeName(*target).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      // Once a part is missing, what it would be is unknown, so a later ".." cannot be resolved.
      if (missing) return std::nullopt;
      at = QFileInfo(at).absolutePath();
      continue;
    }
    at += QLatin1Char('/') + part;
    if (!missing && QFileInfo(at).exists()) {
      at = QFileInfo(at).canonicalFilePath();
    } else {
      missing = true;
    }
  }
  return at;
}

bool isWithin(const QString& path, const QString& folder) {
  // The trailing slash keeps /b2 from counting as inside /b.
  return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

DecodedManifest BundleManifest::decode(const QByteArray& json) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) return failure(QStringLiteral("manifest is not JSON"));
  if (!document.isObject()) return failure(QStringLiteral("manifest is not a JSON object"));
  const QJsonObject object = document.object();
  // Any key outside the five is an error, not silently ignored.
  for (const QString& key : object.keys()) {
    if (!kKeys.contains(key)) return failure(QStringLiteral("manifest has an unknown key \"%1\"").arg(key));
  }
  QStringList values;
  for (const QString& key : kKeys) {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
      return failure(QStringLiteral("manifest needs a non-empty string \"%1\"").arg(key));
    }
    values << value.toString();
  }
  BundleManifest manifest{values[0], values[1], values[2], values[3], values[4]};
  if (!staysInside(manifest.executable)) {
    return failure(QStringLiteral("manifest's executable must be a path inside the bundle"));
  }
  return {manifest, {}};
}

DecodedManifest BundleManifest::read(const QString& bundlePath) {
  QFile file(bundlePath + QLatin1Char('/') + QLatin1String(kFileName));
  if (!file.open(QIODevice::ReadOnly)) return failure(QStringLiteral("manifest cannot be read: ") + file.errorString());
  if (file.size() > kMaxBytes) return failure(QStringLiteral("manifest is too large"));
  // The size was checked just before, so reading kMaxBytes takes the whole file.
  DecodedManifest decoded = decode(file.read(kMaxBytes));
  if (!decoded.manifest) return decoded;
  const QString program = QFileInfo(decoded.manifest->executablePath(bundlePath)).canonicalFilePath();
  const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
  // A canonical path is empty when the executable does not exist, so this check applies only to an
  // existing one.
  if (!program.isEmpty() && !program.startsWith(bundle + QLatin1Char('/'))) {
    return failure(QStringLiteral("manifest's executable leads out of the bundle"));
  }
  // Every link, dangling or not: a copy made with administrator rights must not carry one that
  // names a place outside the bundle.
  qsizetype entries = 0;
  QDirIterator walk(bundlePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString path = walk.next();
    // Entries are counted before the link test, so plain files count toward kMaxEntries too.
    if (++entries > kMaxEntries) return failure(QStringLiteral("bundle holds too many files"));
    if (!walk.fileInfo().isSymLink()) continue;
    const auto destination = linkDestination(path);
    if (!destination || !isWithin(*destination, bundle)) {
      const QString relative = QDir(bundlePath).relativeFilePath(path);
      // A bad link at the executable's own path gets the same message as the canonical check
      // above.
      return failure(relative == decoded.manifest->executable
                         ? QStringLiteral("manifest's executable leads out of the bundle")
                         : QStringLiteral("a link leads out of the bundle: ") + relative);
    }
  }
  return decoded;
}

}  // namespace zq::installer
