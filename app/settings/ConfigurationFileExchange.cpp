#include "app/settings/ConfigurationFileExchange.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "app/preferences/BundleIDConfigurationFile.h"

namespace zq {

const QString ConfigurationFileExchange::kDefaultExportName = QStringLiteral("zenquill-bundleid-config");

namespace {

ConfigurationFileExchange::Outcome failure(const QString& reason) { return {std::nullopt, reason}; }

}  // namespace

ConfigurationFileExchange::Outcome ConfigurationFileExchange::exportTo(const QString& path,
                                                                       const std::optional<QString>& text) {
  if (!text) return failure(QStringLiteral("There is no configuration to export."));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString());
  const QByteArray bytes = text->toUtf8();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return failure(reason);
  }
  if (!file.commit()) return failure(file.errorString());
  return {};
}

ConfigurationFileExchange::Outcome ConfigurationFileExchange::readImport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
  if (!QFileInfo(path).isFile()) return failure(QStringLiteral("It is not a regular file."));
  // Read one byte past the limit: a file that grows while we read is caught too.
  const QByteArray bytes = file.read(kMaxImportBytes + 1);
  if (file.error() != QFileDevice::NoError) return failure(file.errorString());
  if (bytes.size() > kMaxImportBytes) {
    return failure(QStringLiteral("The file is larger than %1 MB.").arg(kMaxImportBytes / (1024 * 1024)));
  }
  if (bytes.isEmpty()) return failure(QStringLiteral("The file is empty."));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes);
  if (decoder.hasError()) return failure(QStringLiteral("The file is not UTF-8 text."));
  const BundleIDConfigurationFile::Decoded decoded = BundleIDConfigurationFile::decode(bytes);
  if (!decoded.file) return failure(QStringLiteral("It is not a configuration file: ") + decoded.error);
  return {text, QString()};
}

}  // namespace zq
