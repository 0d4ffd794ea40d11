#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "app/backend/StrictJsonReader.h"

// The JSON bodies exchanged with the backend. Every record encodes to one JSON object with exactly
// the keys below (optional members are left out when absent, never written as null) and decodes
// strictly through StrictJsonReader: `static Decoded<T> decode(const QJsonValue&, const QString& path)`.
namespace zq {

// Output options of a rewrite; the wire form is the lower-case name, and nothing else decodes.
enum class Verbosity { low, medium, high };
QString verbosityRawValue(Verbosity verbosity);
std::optional<Verbosity> verbosityFromRawValue(const QString& raw);

struct RewriteV2Variables {
  QString writingcontextsection;
  QString writingqualitiessection;
  QString precontext;
  QString targetsection;
  QString postcontext;
  QString userexamplesection;
  QString professionid;

  QJsonObject toJson() const;
  static Decoded<RewriteV2Variables> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const RewriteV2Variables&) const = default;
};

struct RewriteV2Prompt {
  RewriteV2Variables variables;

  QJsonObject toJson() const;
  static Decoded<RewriteV2Prompt> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const RewriteV2Prompt&) const = default;
};

struct TextDTO {
  Verbosity verbosity = Verbosity::medium;

  QJsonObject toJson() const;
  static Decoded<TextDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const TextDTO&) const = default;
};

// The client block every request carries (see BackendAPI::makeClientMetadataDTO).
struct ClientMetadataDTO {
  QString installId;
  QString appVersion;  // "<version> (<build>)"
  QString macOSVersion;
  QString platform;
  QString buildNumber;
  QString bundleId;
  QString bundleName;

  QJsonObject toJson() const;
  static Decoded<ClientMetadataDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const ClientMetadataDTO&) const = default;
};

struct RewriteV2RequestDTO {
  static constexpr const char* kVersion = "2";
  static constexpr const char* kEngine = "openai";

  QString version = QString::fromLatin1(kVersion);
  QString engine = QString::fromLatin1(kEngine);
  RewriteV2Prompt prompt;
  ClientMetadataDTO client;
  TextDTO text;

  QJsonObject toJson() const;
  static Decoded<RewriteV2RequestDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const RewriteV2RequestDTO&) const = default;
};

struct RewriteV2ResponseInner {
  QString rewrite;

  QJsonObject toJson() const;
  static Decoded<RewriteV2ResponseInner> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const RewriteV2ResponseInner&) const = default;
};

struct RewriteV2ResponseDTO {
  QString version;
  QString engine;
  RewriteV2ResponseInner response;

  QJsonObject toJson() const;
  static Decoded<RewriteV2ResponseDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const RewriteV2ResponseDTO&) const = default;
};

struct ProfessionStyleDTO {
  QString id;
  QString label;
  std::optional<QString> description;

  QJsonObject toJson() const;
  static Decoded<ProfessionStyleDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const ProfessionStyleDTO&) const = default;
};

struct ProfessionsResponseDTO {
  std::optional<QString> version;
  std::optional<QString> defaultProfession;  // JSON key "default"
  QList<ProfessionStyleDTO> professions;
  std::optional<bool> notModified;

  QJsonObject toJson() const;
  static Decoded<ProfessionsResponseDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const ProfessionsResponseDTO&) const = default;
};

struct FeedbackRequestDTO {
  QString message;   // the person's own text: never logged
  QString category;  // "Bug", "Feature", "Tweak" or "Support"
  QMap<QString, QString> properties;
  ClientMetadataDTO client;

  QJsonObject toJson() const;
  static Decoded<FeedbackRequestDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const FeedbackRequestDTO&) const = default;
};

struct FeedbackResponseDTO {
  QString status;

  QJsonObject toJson() const;
  static Decoded<FeedbackResponseDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const FeedbackResponseDTO&) const = default;
};

// One usage event as posted to "activity".
struct ActivityEventDTO {
  QString eventId;   // upper-case UUID text
  QString event;     // the event name
  QString queuedAt;  // ISO 8601, UTC, whole seconds, "Z"
  ClientMetadataDTO client;
  QMap<QString, QString> properties;

  QJsonObject toJson() const;
  static Decoded<ActivityEventDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const ActivityEventDTO&) const = default;
};

struct APIErrorDetailDTO {
  std::optional<QString> code;
  std::optional<QString> message;
  std::optional<bool> retryable;
  std::optional<qint64> retryAfterSeconds;  // JSON key "retry_after_seconds"
  std::optional<QString> requestId;         // JSON key "request_id"

  QJsonObject toJson() const;
  static Decoded<APIErrorDetailDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const APIErrorDetailDTO&) const = default;
};

// The error envelope of a failed answer: {"error": {...}} or {"error": "text"}. Decode only. The
// shape of "error" never fails the decode (an unusable one leaves both fields absent); only a body
// that is not a JSON object does.
struct APIErrorEnvelopeDTO {
  std::optional<APIErrorDetailDTO> errorDetail;
  std::optional<QString> errorString;

  static Decoded<APIErrorEnvelopeDTO> decode(const QJsonValue& value, const QString& path = {});
  bool operator==(const APIErrorEnvelopeDTO&) const = default;
};

}  // namespace zq
