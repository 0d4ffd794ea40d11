#include "installer/InstallerKit/BundleManifest.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace zq::installer {
namespace {

const QStringList kKeys{QStringLiteral("identifier"), QStringLiteral("name"), QStringLiteral("version"),
                        QStringLiteral("build"), QStringLiteral("executable")};

DecodedManifest failure(QString why) { return {std::nullopt, std::move(why)}; }

bool staysInside(const QString& relative) {
  if (relative.startsWith(QLatin1Char('/'))) return false;
  for (const QString& part : relative.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
  }
  return true;
}

}  // namespace

DecodedManifest BundleManifest::decode(const QByteArray& json) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) return failure(QStringLiteral("manifest is not JSON"));
  if (!document.isObject()) return failure(QStringLiteral("manifest is not a JSON object"));
  const QJsonObject object = document.object();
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
  DecodedManifest decoded = decode(file.read(kMaxBytes));
  if (!decoded.manifest) return decoded;
  const QString program = QFileInfo(decoded.manifest->executablePath(bundlePath)).canonicalFilePath();
  const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
  if (!program.isEmpty() && !program.startsWith(bundle + QLatin1Char('/'))) {
    return failure(QStringLiteral("manifest's executable leads out of the bundle"));
  }
  return decoded;
}

}  // namespace zq::installer
