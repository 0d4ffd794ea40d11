/*
 * Encodes and decodes the backend's JSON bodies. Each toJson builds one object with fixed keys and
 * nests records through their own toJson. Each decode opens a StrictJsonReader on the value and
 * path and reads the fields in declaration order. Nested records go through in.record or
 * in.records, and the result comes from in.finish, so the reader's accumulated state decides
 * success. The error envelope is the one decode that skips the reader and accepts any shape of its
 * "error" field.
 */
#include "app/backend/BackendWireTypes.h"

namespace zq {
namespace {

// Copies each entry as a JSON string value, in QMap's ascending key order. An empty map gives {}.
QJsonObject stringMapToJson(const QMap<QString, QString>& map) {
  QJsonObject object;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) object.insert(it.key(), it.value());
  return object;
}

// Writes the key only when the optional holds a value, so an absent member is omitted rather than
// written as null. A qint64 becomes a QJsonValue number, which Qt stores as a double.
template <typename T>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value) {
  if (value) object.insert(key, QJsonValue(*value));
}

}  // namespace

QString verbosityRawValue(Verbosity verbosity) {
  switch (verbosity) {
    case Verbosity::low:
      return QStringLiteral("low");
    case Verbosity::medium:
      return QStringLiteral("medium");
    case Verbosity::high:
      return QStringLiteral("high");
  }
  // Reached only for a value outside the three enumerators. It falls back to "medium", the same as
  // TextDTO's default.
  return QStringLiteral("medium");
}

// Matching is exact and case-sensitive: "Low" or " low" give nullopt.
std::optional<Verbosity> verbosityFromRawValue(const QString& raw) {
  if (raw == QLatin1String("low")) return Verbosity::low;
  if (raw == QLatin1String("medium")) return Verbosity::medium;
  if (raw == QLatin1String("high")) return Verbosity::high;
  return std::nullopt;
}

QJsonObject RewriteV2Variables::toJson() const {
  // Keys are the lower-case field names with no separators, the same spellings decode reads below.
  return QJsonObject{{QStringLiteral("writingcontextsection"), writingcontextsection},
                     {QStringLiteral("writingqualitiessection"), writingqualitiessection},
                     {QStringLiteral("precontext"), precontext},
                     {QStringLiteral("targetsection"), targetsection},
                     {QStringLiteral("postcontext"), postcontext},
                     {QStringLiteral("userexamplesection"), userexamplesection},
                     {QStringLiteral("professionid"), professionid}};
}

// All seven variables are required strings; none is optional here.
Decoded<RewriteV2Variables> RewriteV2Variables::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  RewriteV2Variables r;
  r.writingcontextsection = in.string(QStringLiteral("writingcontextsection"));
  r.writingqualitiessection = in.string(QStringLiteral("writingqualitiessection"));
  r.precontext = in.string(QStringLiteral("precontext"));
  r.targetsection = in.string(QStringLiteral("targetsection"));
  r.postcontext = in.string(QStringLiteral("postcontext"));
  r.userexamplesection = in.string(QStringLiteral("userexamplesection"));
  r.professionid = in.string(QStringLiteral("professionid"));
  return in.finish(std::move(r));
}

QJsonObject RewriteV2Prompt::toJson() const { return QJsonObject{{QStringLiteral("variables"), variables.toJson()}}; }

// The prompt is only a wrapper around its "variables" object.
Decoded<RewriteV2Prompt> RewriteV2Prompt::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  RewriteV2Prompt r;
  r.variables = in.record<RewriteV2Variables>(QStringLiteral("variables"));
  return in.finish(std::move(r));
}

QJsonObject TextDTO::toJson() const { return QJsonObject{{QStringLiteral("verbosity"), verbosityRawValue(verbosity)}}; }

// Reads verbosity as a string first and maps it to the enum after.
Decoded<TextDTO> TextDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  TextDTO r;
  const QString raw = in.string(QStringLiteral("verbosity"));
  // The enum check runs only while the reader is still ok. A missing or non-string verbosity
  // therefore reports the reader's own failure, without a second message. Example: "loud" passes
  // the string read, fails the mapping, and is recorded as a failure at key "verbosity".
  if (in.ok()) {
    if (const auto v = verbosityFromRawValue(raw)) {
      r.verbosity = *v;
    } else {
      in.fail(QStringLiteral("verbosity"), QStringLiteral("expected \"low\", \"medium\" or \"high\""));
    }
  }
  return in.finish(std::move(r));
}

// All seven fields are always written, even when empty. appVersion carries the combined version
// text as stored.
QJsonObject ClientMetadataDTO::toJson() const {
  return QJsonObject{{QStringLiteral("installId"), installId},       {QStringLiteral("appVersion"), appVersion},
                     {QStringLiteral("macOSVersion"), macOSVersion}, {QStringLiteral("platform"), platform},
                     {QStringLiteral("buildNumber"), buildNumber},   {QStringLiteral("bundleId"), bundleId},
                     {QStringLiteral("bundleName"), bundleName}};
}

Decoded<ClientMetadataDTO> ClientMetadataDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  ClientMetadataDTO r;
  r.installId = in.string(QStringLiteral("installId"));
  r.appVersion = in.string(QStringLiteral("appVersion"));
  r.macOSVersion = in.string(QStringLiteral("macOSVersion"));
  r.platform = in.string(QStringLiteral("platform"));
  r.buildNumber = in.string(QStringLiteral("buildNumber"));
  r.bundleId = in.string(QStringLiteral("bundleId"));
  r.bundleName = in.string(QStringLiteral("bundleName"));
  return in.finish(std::move(r));
}

// version and engine are written as stored. A default-constructed request carries "2" and
// "openai".
QJsonObject RewriteV2RequestDTO::toJson() const {
  return QJsonObject{{QStringLiteral("version"), version},
                     {QStringLiteral("engine"), engine},
                     {QStringLiteral("prompt"), prompt.toJson()},
                     {QStringLiteral("client"), client.toJson()},
                     {QStringLiteral("text"), text.toJson()}};
}

// Decoding accepts any version and engine string. Only the shape is checked, not the values.
Decoded<RewriteV2RequestDTO> RewriteV2RequestDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  RewriteV2RequestDTO r;
  r.version = in.string(QStringLiteral("version"));
  r.engine = in.string(QStringLiteral("engine"));
  r.prompt = in.record<RewriteV2Prompt>(QStringLiteral("prompt"));
  r.client = in.record<ClientMetadataDTO>(QStringLiteral("client"));
  r.text = in.record<TextDTO>(QStringLiteral("text"));
  return in.finish(std::move(r));
}

QJsonObject RewriteV2ResponseInner::toJson() const { return QJsonObject{{QStringLiteral("rewrite"), rewrite}}; }

Decoded<RewriteV2ResponseInner> RewriteV2ResponseInner::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  RewriteV2ResponseInner r;
  r.rewrite = in.string(QStringLiteral("rewrite"));
  return in.finish(std::move(r));
}

QJsonObject RewriteV2ResponseDTO::toJson() const {
  return QJsonObject{{QStringLiteral("version"), version},
                     {QStringLiteral("engine"), engine},
                     {QStringLiteral("response"), response.toJson()}};
}

Decoded<RewriteV2ResponseDTO> RewriteV2ResponseDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  RewriteV2ResponseDTO r;
  r.version = in.string(QStringLiteral("version"));
  r.engine = in.string(QStringLiteral("engine"));
  r.response = in.record<RewriteV2ResponseInner>(QStringLiteral("response"));
  return in.finish(std::move(r));
}

// description appears only when present. id and label are always written.
QJsonObject ProfessionStyleDTO::toJson() const {
  QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
  insertIfPresent(object, QStringLiteral("description"), description);
  return object;
}

Decoded<ProfessionStyleDTO> ProfessionStyleDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  ProfessionStyleDTO r;
  r.id = in.string(QStringLiteral("id"));
  r.label = in.string(QStringLiteral("label"));
  r.description = in.optionalString(QStringLiteral("description"));
  return in.finish(std::move(r));
}

// professions is always written, as [] when the list is empty. The optional version, "default" and
// notModified keys are left out when absent.
QJsonObject ProfessionsResponseDTO::toJson() const {
  QJsonObject object;
  insertIfPresent(object, QStringLiteral("version"), version);
  insertIfPresent(object, QStringLiteral("default"), defaultProfession);
  QJsonArray list;
  for (const ProfessionStyleDTO& p : professions) list.append(p.toJson());
  object.insert(QStringLiteral("professions"), list);
  insertIfPresent(object, QStringLiteral("notModified"), notModified);
  return object;
}

// The "default" key fills defaultProfession. Each list element is decoded as a ProfessionStyleDTO.
Decoded<ProfessionsResponseDTO> ProfessionsResponseDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  ProfessionsResponseDTO r;
  r.version = in.optionalString(QStringLiteral("version"));
  r.defaultProfession = in.optionalString(QStringLiteral("default"));
  r.professions = in.records<ProfessionStyleDTO>(QStringLiteral("professions"));
  r.notModified = in.optionalBoolean(QStringLiteral("notModified"));
  return in.finish(std::move(r));
}

// properties becomes a nested object whose values are all strings.
QJsonObject FeedbackRequestDTO::toJson() const {
  return QJsonObject{{QStringLiteral("message"), message},
                     {QStringLiteral("category"), category},
                     {QStringLiteral("properties"), stringMapToJson(properties)},
                     {QStringLiteral("client"), client.toJson()}};
}

Decoded<FeedbackRequestDTO> FeedbackRequestDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  FeedbackRequestDTO r;
  r.message = in.string(QStringLiteral("message"));
  r.category = in.string(QStringLiteral("category"));
  r.properties = in.stringMap(QStringLiteral("properties"));
  r.client = in.record<ClientMetadataDTO>(QStringLiteral("client"));
  return in.finish(std::move(r));
}

QJsonObject FeedbackResponseDTO::toJson() const { return QJsonObject{{QStringLiteral("status"), status}}; }

Decoded<FeedbackResponseDTO> FeedbackResponseDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  FeedbackResponseDTO r;
  r.status = in.string(QStringLiteral("status"));
  return in.finish(std::move(r));
}

// queuedAt and eventId are sent exactly as trackEvent filled them in. No formatting happens here.
QJsonObject ActivityEventDTO::toJson() const {
  return QJsonObject{{QStringLiteral("eventId"), eventId},
                     {QStringLiteral("event"), event},
                     {QStringLiteral("queuedAt"), queuedAt},
                     {QStringLiteral("client"), client.toJson()},
                     {QStringLiteral("properties"), stringMapToJson(properties)}};
}

Decoded<ActivityEventDTO> ActivityEventDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  ActivityEventDTO r;
  r.eventId = in.string(QStringLiteral("eventId"));
  r.event = in.string(QStringLiteral("event"));
  r.queuedAt = in.string(QStringLiteral("queuedAt"));
  r.client = in.record<ClientMetadataDTO>(QStringLiteral("client"));
  r.properties = in.stringMap(QStringLiteral("properties"));
  return in.finish(std::move(r));
}

// Every field is optional, so an empty detail encodes to {}. The last two keys use snake case,
// unlike the other records.
QJsonObject APIErrorDetailDTO::toJson() const {
  QJsonObject object;
  insertIfPresent(object, QStringLiteral("code"), code);
  insertIfPresent(object, QStringLiteral("message"), message);
  insertIfPresent(object, QStringLiteral("retryable"), retryable);
  insertIfPresent(object, QStringLiteral("retry_after_seconds"), retryAfterSeconds);
  insertIfPresent(object, QStringLiteral("request_id"), requestId);
  return object;
}

Decoded<APIErrorDetailDTO> APIErrorDetailDTO::decode(const QJsonValue& value, const QString& path) {
  StrictJsonReader in(value, path);
  APIErrorDetailDTO r;
  r.code = in.optionalString(QStringLiteral("code"));
  r.message = in.optionalString(QStringLiteral("message"));
  r.retryable = in.optionalBoolean(QStringLiteral("retryable"));
  r.retryAfterSeconds = in.optionalInteger(QStringLiteral("retry_after_seconds"));
  r.requestId = in.optionalString(QStringLiteral("request_id"));
  return in.finish(std::move(r));
}

// Only a non-object body fails. Any other keys in the envelope are ignored.
Decoded<APIErrorEnvelopeDTO> APIErrorEnvelopeDTO::decode(const QJsonValue& value, const QString& path) {
  if (!value.isObject()) return Unexpected{DecodingError{path, QStringLiteral("expected an object")}};
  APIErrorEnvelopeDTO r;
  const QJsonValue error = value.toObject().value(QStringLiteral("error"));
  // The object shape first, then the string shape; a failure of either is not a failure of the envelope.
  if (error.isObject()) {
    Decoded<APIErrorDetailDTO> detail = APIErrorDetailDTO::decode(error, path);
    // A detail object that fails strict decoding is dropped, so both fields stay absent instead of
    // the envelope failing.
    if (detail) r.errorDetail = std::move(detail).value();
  } else if (error.isString()) {
    r.errorString = error.toString();
  }
  return r;
}

}  // namespace zq
