#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

namespace zq {

// One rewrite candidate. Immutable by convention: a changed suggestion is a new value with a fresh
// id. Rows of the suggestions table are keyed by `id`; equality compares every field, so two
// candidates with the same text but different ids are different suggestions.
struct Suggestion {
  // The four quality scores of a candidate.
  struct Rankings {
    qint64 clarity = 0;
    qint64 naturalness = 0;
    qint64 simplicity = 0;
    qint64 conciseness = 0;

    bool operator==(const Rankings&) const = default;
  };

  QUuid id;
  QString text;
  Rankings rankings;
  qint64 total = 0;
  QStringList traitIDs;  // the writing traits the request used, in request order

  bool operator==(const Suggestion&) const = default;

  // A suggestion with a fresh random id.
  static Suggestion make(QString text, Rankings rankings, qint64 total, QStringList traitIDs);
};

}  // namespace zq
