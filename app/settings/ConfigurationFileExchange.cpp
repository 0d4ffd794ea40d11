/*
 * Export writes UTF-8 through a QSaveFile that the platform writer opens and then commits. Import
 * reads the file with a byte cap, then checks that it is not empty, that it is valid UTF-8 and
 * that it decodes as a configuration file, and only then hands back the text. Each failure returns
 * an Outcome with no text and a readable reason; success has an empty error.
 */
#include "app/settings/ConfigurationFileExchange.h"

#include <QSaveFile>
#include <QStringDecoder>

#include "app/preferences/BundleIDConfigurationFile.h"
#include "platform/foundation/RegularFileReader.h"
#include "platform/foundation/SaveFileWriter.h"

namespace zq {

const QString ConfigurationFileExchange::kDefaultExportName = QStringLiteral("zenquill-bundleid-config");

namespace {

// An Outcome with no text; ok() stays false only as long as the reason is not empty.
ConfigurationFileExchange::Outcome failure(const QString& reason) { return {std::nullopt, reason}; }

}  // namespace

ConfigurationFileExchange::Outcome ConfigurationFileExchange::exportTo(const QString& path,
                                                                       const std::optional<QString>& text) {
  if (!text) return failure(QStringLiteral("There is no configuration to export."));
  QSaveFile file(path);
  if (const auto error = platform::SaveFileWriter::open(file)) return failure(*error);
  if (const auto error = platform::SaveFileWriter::writeAndCommit(file, text->toUtf8())) return failure(*error);
  // The default Outcome has no text and an empty error, so ok() is true.
  return {};
}

ConfigurationFileExchange::Outcome ConfigurationFileExchange::readImport(const QString& path) {
  const platform::RegularFileReader::Result read = platform::RegularFileReader::read(path, kMaxImportBytes);
  if (read.tooLarge) {
    // With kMaxImportBytes at 4194304, dividing by 1048576 gives 4, so the message reads "larger
    // than 4 MB".
    return failure(QStringLiteral("The file is larger than %1 MB.").arg(kMaxImportBytes / (1024 * 1024)));
  }
  if (!read.bytes) return failure(read.error);
  const QByteArray& bytes = *read.bytes;
  if (bytes.isEmpty()) return failure(QStringLiteral("The file is empty."));
  // Stateless means the whole file is decoded in one call with no state kept for a later chunk, so
  // an incomplete sequence at the end counts as an error.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes);
  if (decoder.hasError()) return failure(QStringLiteral("The file is not UTF-8 text."));
  // The structure check runs on the raw bytes, and its result is only tested for presence; the
  // UTF-8 text is what is returned.
  const BundleIDConfigurationFile::Decoded decoded = BundleIDConfigurationFile::decode(bytes);
  if (!decoded.file) return failure(QStringLiteral("It is not a configuration file: ") + decoded.error);
  return {text, QString()};
}

}  // namespace zq
