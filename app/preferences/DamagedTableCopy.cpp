#include "app/preferences/DamagedTableCopy.h"
#include "app/preferences/SqliteScalar.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>

#include "app/preferences/RewriteSchema.h"
#include "app/preferences/TablePages.h"
#include "platform/foundation/LogLine.h"

namespace zq {
namespace {

constexpr auto kLogPrefix = "[ZQ-Mac][LocalRewriteStore] ";
// Ids probed one at a time where no walk could go, per page of the file, over the whole copy. A
// damaged page holds a few dozen rows, so this reaches past it; garbage ids (a highest id near
// 2^62) cannot turn the probing into years of work.
constexpr int64_t kProbesPerPage = 64;
// The fewest bytes a row takes on a table page (length, id and record header of one byte each,
// and its two-byte pointer): no sound file hands back more rows than its pages can hold this way,
// so a walk that does is going round in circles through damaged pages.
constexpr int64_t kMinRowBytes = 5;
// Rows at the end of a walk's in-order start that are read again by id to find where the walk
// can be trusted: a stray id at its end must not move where the probing starts.
constexpr int kMaxConfirmations = 64;
// A walk resumed from a probed id stops after this many rows in a row that were copied already:
// it has come into pages read before.
constexpr int kMaxCopiedInARow = 64;

void log(const QString& message) { logLine(QString::fromLatin1(kLogPrefix) + message); }

// The table's columns this build knows, in table order; no value when the schema cannot be read.
std::optional<QStringList> knownColumns(SQLite::Database& db) {
  try {
    QStringList present;
    SQLite::Statement pragma(db, "PRAGMA table_info(rewrites)");
    int rc = SQLITE_ROW;
    while ((rc = pragma.tryExecuteStep()) == SQLITE_ROW) present << QString::fromUtf8(pragma.getColumn(1).getText());
    if (rc != SQLITE_DONE) return std::nullopt;
    QStringList known;
    for (const char* column : rewriteschema::kColumns) {
      if (present.contains(QLatin1String(column))) known << QLatin1String(column);
    }
    return known;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

std::string text(const QString& query) { return query.toStdString(); }

}  // namespace

// Column names come from this build's own list, never from the file.
struct DamagedTableCopy::Statements {
  Statements(SQLite::Database& from, SQLite::Database& to, const QStringList& columns)
      : forward(from, text(QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED").arg(columns.join(", ")))),
        backward(from,
                 text(QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED ORDER BY id DESC").arg(columns.join(", ")))),
        byId(from, text(QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED WHERE id = ?").arg(columns.join(", ")))),
        after(from, text(QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED WHERE id > ? ORDER BY id")
                             .arg(columns.join(", ")))),
        insertWithId(to, insertStatement(columns)),
        insertWithoutId(to, insertStatement(withoutId(columns))),
        copied(to, text(QStringLiteral("SELECT %1 FROM rewrites WHERE id = ?").arg(columns.join(", ")))),
        removeCopied(to, "DELETE FROM rewrites WHERE id = ?") {
    for (const QString& column : columns) {
      columnById.push_back(std::make_unique<SQLite::Statement>(
          from, text(QStringLiteral("SELECT %1 FROM rewrites NOT INDEXED WHERE id = ?").arg(column))));
    }
  }

  static QStringList withoutId(QStringList columns) {
    columns.removeAll(QStringLiteral("id"));
    return columns;
  }
  static std::string insertStatement(const QStringList& columns) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return text(QStringLiteral("INSERT INTO rewrites (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")));
  }

  SQLite::Statement forward;
  SQLite::Statement backward;
  SQLite::Statement byId;
  SQLite::Statement after;
  std::vector<std::unique_ptr<SQLite::Statement>> columnById;
  SQLite::Statement insertWithId;
  SQLite::Statement insertWithoutId;
  SQLite::Statement copied;
  SQLite::Statement removeCopied;
};

DamagedTableCopy::DamagedTableCopy(SQLite::Database& from, SQLite::Database& to, int64_t fileBytes,
                                   const TablePages* pages, std::function<bool()> stopRequested)
    : from_(from), to_(to), stopRequested_(std::move(stopRequested)), pages_(pages) {
  const int64_t pageSize = std::max<int64_t>(1, singleInteger(from_, "PRAGMA page_size").value_or(1));
  const int64_t pageCount = std::max<int64_t>(1, fileBytes / pageSize);
  rowCapacity_ = pageCount * std::max<int64_t>(1, pageSize / kMinRowBytes);
  readsLeft_ = rowCapacity_;
  probesLeft_ = pageCount * kProbesPerPage;
}

DamagedTableCopy::~DamagedTableCopy() = default;

bool DamagedTableCopy::stopRequested() {
  if (!result_.stopped && stopRequested_ && stopRequested_()) result_.stopped = true;
  return result_.stopped;
}

DamagedTableCopy::Result DamagedTableCopy::run() {
  const auto columns = knownColumns(from_);
  if (!columns || !columns->contains(QStringLiteral("id"))) {
    // No table at all is nothing to copy; a table whose schema does not read is.
    result_.complete = columns.has_value() && columns->isEmpty();
    return result_;
  }
  columns_ = *columns;
  idColumn_ = static_cast<int>(columns_.indexOf(QStringLiteral("id")));
  likedColumn_ = static_cast<int>(columns_.indexOf(QStringLiteral("isLiked")));
  appliedAtColumn_ = static_cast<int>(columns_.indexOf(QStringLiteral("appliedAt")));
  for (const char* column : rewriteschema::kNotNullTextColumns) {
    const auto at = columns_.indexOf(QLatin1String(column));
    if (at >= 0) notNullTextColumns_.push_back(static_cast<int>(at));
  }
  for (const char* text : rewriteschema::kPersonsTextColumns) {
    const auto at = columns_.indexOf(QLatin1String(text));
    if (at >= 0) textColumns_.push_back(static_cast<int>(at));
  }
  try {
    statements_ = std::make_unique<Statements>(from_, to_, columns_);
  } catch (const SQLite::Exception& error) {
    // The table's schema reads but its rows cannot be asked for: nothing to copy.
    log(QStringLiteral("Could not read the damaged table: ") + QString::fromUtf8(error.what()));
    return result_;
  }

  listIndexedIds();
  const Walk forward = walk(statements_->forward, true);
  // A walk that reached the end went through every page the table reaches; asking for ids goes
  // through the same pages and finds nothing more. Otherwise walk in from the other end, and
  // probe the ids between where the two walks stopped.
  if (!forward.reachedEnd && !stopRequested()) {
    const Walk backward = walk(statements_->backward, false);
    if (!backward.reachedEnd && !stopRequested()) {
      // The index, when it reads to its end, knows the highest id; otherwise the table's own
      // highest and its sequence, which damage can put anywhere (the probe budget bounds that).
      const std::optional<int64_t> highest =
          result_.listed && !indexedIds_.empty()
              ? std::optional<int64_t>(*indexedIds_.rbegin())
              : std::max(singleInteger(from_, "SELECT max(id) FROM rewrites NOT INDEXED"),
                         singleInteger(from_, "SELECT seq FROM sqlite_sequence WHERE name = 'rewrites'"));
      const int64_t after = lastConfirmed(forward.inOrder).value_or(0);
      if (pages_) pageIds_ = pages_->ids();
      // Where nothing names the highest id (the table's last pages, its counter and its index all
      // damaged), the ids past the stop are asked for: those the pages name (below), or when the
      // pages could not be read, every id as far as the file's pages can hold rows.
      if (highest || pageIds_.empty()) {
        probeBetween(after, lastConfirmed(backward.inOrder), highest ? *highest : after + rowCapacity_);
      }
      // Ids the index lists or the pages name that nothing reached yet (a stray id or a damaged row
      // between them, a page no walk could reach).
      for (const std::set<int64_t>* named : {&indexedIds_, &pageIds_}) {
        for (const int64_t id : *named) {
          if (stopRequested()) break;
          if (!copiedIds_.count(id) && probe(id)) walkOnFrom(id, std::nullopt);
        }
      }
    }
  }
  settlePossibleStrays();
  if (!forward.reachedEnd || sawDisorder_ || lostRows_) copyFromPages();
  for (const Row& row : renumber_) {
    if (stopRequested()) break;
    if (insert(row, false)) ++result_.renumbered;
  }
  result_.copied = singleInteger(to_, "SELECT count(*) FROM rewrites").value_or(0);
  result_.complete = forward.reachedEnd && !sawDisorder_ && !lostRows_ && !result_.stopped;
  return result_;
}

DamagedTableCopy::Value DamagedTableCopy::readValue(const SQLite::Column& column) {
  Value value;
  value.type = column.getType();
  switch (value.type) {
    case SQLITE_INTEGER:
      value.integer = column.getInt64();
      break;
    case SQLITE_FLOAT:
      value.real = column.getDouble();
      break;
    case SQLITE_TEXT: {
      const char* text = column.getText();  // before getBytes, as SQLite asks
      value.bytes.assign(text, static_cast<size_t>(column.getBytes()));
      break;
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(column.getBlob());
      value.bytes.assign(blob, static_cast<size_t>(column.getBytes()));
      break;
    }
    default:
      value.type = SQLITE_NULL;
  }
  return value;
}

bool DamagedTableCopy::isRow(const Row& row) const {
  return std::any_of(textColumns_.begin(), textColumns_.end(),
                     [&](int column) { return row[column].type == SQLITE_TEXT || row[column].type == SQLITE_BLOB; });
}

DamagedTableCopy::Row DamagedTableCopy::readRow(SQLite::Statement& statement) const {
  Row row;
  row.reserve(columns_.size());
  for (int i = 0; i < columns_.size(); ++i) row.push_back(readValue(statement.getColumn(i)));
  return row;
}

// A NOT NULL column that reads as NULL or not at all gets a stand-in, so that the row can be kept:
// not liked; the time the index lists for the row, else empty text (listed as undated); empty text.
void DamagedTableCopy::normalize(Row& row) const {
  const auto missing = [&](int column) { return column >= 0 && row[column].type == SQLITE_NULL; };
  if (missing(likedColumn_)) row[likedColumn_] = Value{SQLITE_INTEGER, 0, 0, {}};
  if (missing(appliedAtColumn_)) {
    const auto listed = indexedTimes_.find(row[idColumn_].integer);
    row[appliedAtColumn_] = listed != indexedTimes_.end() && listed->second.type == SQLITE_TEXT
                                ? listed->second
                                : Value{SQLITE_TEXT, 0, 0, {}};
  }
  for (const int column : notNullTextColumns_) {
    if (missing(column)) row[column] = Value{SQLITE_TEXT, 0, 0, {}};
  }
}

DamagedTableCopy::Walk DamagedTableCopy::walk(SQLite::Statement& statement, bool ascending) {
  Walk walk;
  statement.tryReset();
  bool ordered = true;
  std::optional<int64_t> previous;
  int rc = SQLITE_ROW;
  while (readsLeft_ > 0 && (rc = statement.tryExecuteStep()) == SQLITE_ROW) {
    --readsLeft_;
    Row row = readRow(statement);
    if (!isRow(row)) {
      lostRows_ = true;  // free space or a broken record: it does not move the walk's order
      continue;
    }
    const int64_t id = row[idColumn_].integer;
    if (ordered && previous && (ascending ? id <= *previous : id >= *previous)) {
      ordered = false;
      sawDisorder_ = true;
    }
    if (ordered) walk.inOrder.push_back(id);
    previous = id;
    noteIfStray(row);
    keep(std::move(row));
    if (stopRequested()) return walk;
  }
  if (readsLeft_ <= 0 && rc == SQLITE_ROW) {
    log(QStringLiteral("Stopped reading the damaged table: it hands back more rows than its pages can hold"));
    lostRows_ = true;
    return walk;
  }
  walk.reachedEnd = rc == SQLITE_DONE;
  if (!walk.reachedEnd) lostRows_ = true;
  return walk;
}

DamagedTableCopy::Read DamagedTableCopy::readById(int64_t id, Row* row) {
  SQLite::Statement& byId = statements_->byId;
  byId.tryReset();
  byId.bind(1, id);
  const int rc = byId.tryExecuteStep();
  if (rc == SQLITE_DONE) return Read::None;
  if (rc != SQLITE_ROW) return Read::Damaged;
  *row = readRow(byId);
  if (!isRow(*row)) return Read::Damaged;  // its columns may still read one at a time
  normalize(*row);
  return Read::Row;
}

// A row whose record does not read as a whole may still give its texts one column at a time; it
// is kept when either of them reads.
bool DamagedTableCopy::readTextsById(int64_t id, Row* row) {
  *row = Row(columns_.size());
  bool textRead = false;
  for (int i = 0; i < columns_.size(); ++i) {
    if (i == idColumn_) {
      (*row)[i] = Value{SQLITE_INTEGER, id, 0, {}};
      continue;
    }
    SQLite::Statement& column = *statements_->columnById[i];
    column.tryReset();
    column.bind(1, id);
    if (column.tryExecuteStep() != SQLITE_ROW) continue;
    (*row)[i] = readValue(column.getColumn(0));
    const bool text = std::find(textColumns_.begin(), textColumns_.end(), i) != textColumns_.end();
    textRead = textRead || (text && ((*row)[i].type == SQLITE_TEXT || (*row)[i].type == SQLITE_BLOB));
  }
  if (!textRead) return false;
  normalize(*row);
  return true;
}
std::optional<int64_t> DamagedTableCopy::lastConfirmed(const std::vector<int64_t>& ids) {
  int asked = 0;
  for (auto it = ids.rbegin(); it != ids.rend() && asked < kMaxConfirmations; ++it, ++asked) {
    Row byId;
    if (readById(*it, &byId) != Read::Row) continue;
    if (const auto copied = copiedRow(*it); copied && *copied == byId) return *it;
  }
  return std::nullopt;
}

void DamagedTableCopy::probeBetween(int64_t after, std::optional<int64_t> before, std::optional<int64_t> highest) {
  const int64_t last = before ? *before - 1 : highest.value_or(after);
  for (int64_t id = after + 1; id <= last; ++id) {
    if (copiedIds_.count(id)) continue;
    if (probesLeft_-- <= 0) {
      log(QStringLiteral(
          "Stopped probing the damaged table: it was asked for as many ids as its pages can account for"));
      lostRows_ = true;
      return;
    }
    if (stopRequested()) return;
    // A row that reads by id leads into pages no walk reached: walk on from it. Where the probing
    // goes next does not depend on what that walk reads.
    if (probe(id)) walkOnFrom(id, before);
  }
}

void DamagedTableCopy::walkOnFrom(int64_t id, std::optional<int64_t> before) {
  SQLite::Statement& after = statements_->after;
  after.tryReset();
  after.bind(1, id);
  int copiedInARow = 0;
  while (readsLeft_ > 0 && copiedInARow < kMaxCopiedInARow && after.tryExecuteStep() == SQLITE_ROW) {
    --readsLeft_;
    Row row = readRow(after);
    if (!isRow(row)) {
      lostRows_ = true;
      continue;
    }
    const int64_t read = row[idColumn_].integer;
    if (before && read >= *before) break;  // where the walk from the end has been
    copiedInARow = copiedIds_.count(read) ? copiedInARow + 1 : 0;
    noteIfStray(row);
    keep(std::move(row));
    if (stopRequested()) return;
  }
}

bool DamagedTableCopy::probe(int64_t id) {
  Row row;
  switch (readById(id, &row)) {
    case Read::Row:
      keep(std::move(row));
      return true;
    case Read::None:
      return false;
    case Read::Damaged:
      lostRows_ = true;  // some of its columns, at least
      // A record that reads column by column has a cell on a page the scan read; an id no page
      // names only led into a damaged page, and asking for each of its columns finds nothing more.
      if (!pageIds_.empty() && !pageIds_.count(id)) return false;
      if (readTextsById(id, &row) && keep(std::move(row))) ++result_.withDefaults;
      return false;
  }
  return false;
}

bool DamagedTableCopy::keep(Row row) {
  if (!isRow(row)) {
    lostRows_ = true;
    return false;
  }
  normalize(row);
  const int64_t id = row[idColumn_].integer;
  // No row has an id below one: the person's texts under such an id are a row whose id is damaged.
  if (row[idColumn_].type != SQLITE_INTEGER || id <= 0) {
    sawDisorder_ = true;
    return renumberLater(std::move(row));
  }
  if (!copiedIds_.count(id)) {
    if (!insert(row, true)) return false;
    copiedIds_.insert(id);
    return true;
  }
  sawDisorder_ = true;
  const std::optional<Row> copied = copiedRow(id);
  if (copied && *copied == row) return false;  // the same row handed back again
  // Two different rows under one id: the one that reads by that id keeps it, the other is kept
  // under a new id once every row that has its own is in.
  Row byId;
  if (copied && readById(id, &byId) == Read::Row && byId == row) {
    SQLite::Statement& remove = statements_->removeCopied;
    remove.tryReset();
    remove.bind(1, id);
    remove.exec();
    if (!insert(row, true)) return false;
    renumberLater(*copied);
  } else {
    renumberLater(std::move(row));
  }
  return true;
}

bool DamagedTableCopy::renumberLater(Row row) {
  // A damaged page can hand the same row back to more than one walk.
  if (std::find(renumber_.begin(), renumber_.end(), row) != renumber_.end()) return false;
  renumber_.push_back(std::move(row));
  return true;
}

// A row from a damaged page can break the table's constraints: it is not copied.
bool DamagedTableCopy::insert(const Row& row, bool withId) {
  SQLite::Statement& insert = withId ? statements_->insertWithId : statements_->insertWithoutId;
  insert.tryReset();
  insert.clearBindings();
  int index = 1;
  for (int i = 0; i < static_cast<int>(row.size()); ++i) {
    if (!withId && i == idColumn_) continue;
    const Value& value = row[i];
    switch (value.type) {
      case SQLITE_INTEGER:
        insert.bind(index, value.integer);
        break;
      case SQLITE_FLOAT:
        insert.bind(index, value.real);
        break;
      case SQLITE_TEXT:
        insert.bind(index, value.bytes);
        break;
      case SQLITE_BLOB:
        insert.bind(index, value.bytes.data(), static_cast<int>(value.bytes.size()));
        break;
      default:
        insert.bind(index);
    }
    ++index;
  }
  if (insert.tryExecuteStep() == SQLITE_DONE) return true;
  lostRows_ = true;
  return false;
}

std::optional<DamagedTableCopy::Row> DamagedTableCopy::copiedRow(int64_t id) {
  SQLite::Statement& copied = statements_->copied;
  copied.tryReset();
  copied.bind(1, id);
  if (copied.tryExecuteStep() != SQLITE_ROW) return std::nullopt;
  Row row = readRow(copied);
  copied.tryReset();
  return row;
}

void DamagedTableCopy::copyFromPages() {
  if (!pages_) return;
  const int rewrittenColumn = static_cast<int>(columns_.indexOf(QStringLiteral("rewrittenText")));
  // Rows already copied are not read again.
  const auto copied = [this](int64_t id) { return id <= 0 || copiedIds_.count(id) > 0; };
  for (TablePages::Record& record : pages_->records(columns_.size(), copied)) {
    if (stopRequested()) return;
    // A row of the history: it has the table's columns up to the person's texts, and no id of its
    // own in the record (the id is the cell's).
    if (int(record.columns.size()) <= rewrittenColumn || record.columns[idColumn_].type != SQLITE_NULL) continue;
    Row row = std::move(record.columns);
    row.resize(columns_.size());
    row[idColumn_] = Value{SQLITE_INTEGER, record.id, 0, {}};
    if (!isRow(row)) continue;
    normalize(row);
    if (keep(std::move(row))) ++result_.fromPages;
  }
}

// The ids the listing index holds: where the table's own pages are damaged, the index often is
// not, and tells which ids to ask for and how many rows the file held.
void DamagedTableCopy::listIndexedIds() {
  try {
    SQLite::Statement ids(from_,
                          std::string("SELECT appliedAt, id FROM rewrites INDEXED BY ") + rewriteschema::kListingIndex);
    int rc = SQLITE_ROW;
    int64_t readsLeft = readsLeft_;
    while (readsLeft-- > 0 && (rc = ids.tryExecuteStep()) == SQLITE_ROW) {
      const int64_t id = ids.getColumn(1).getInt64();
      indexedIds_.insert(id);
      indexedTimes_[id] = readValue(ids.getColumn(0));
    }
    if (rc == SQLITE_DONE) result_.listed = static_cast<int64_t>(indexedIds_.size());
  } catch (const SQLite::Exception&) {
    // No such index (an older file) or it does not read: the walks and probes go without it.
  }
}

// A walked row the index does not list under its id and time may be another row under a stray
// id, which then holds the id of a row that reads by it.
void DamagedTableCopy::noteIfStray(const Row& row) {
  if (indexedTimes_.empty() || appliedAtColumn_ < 0) return;
  const int64_t id = row[idColumn_].integer;
  const auto listed = indexedTimes_.find(id);
  if (listed == indexedTimes_.end() || listed->second != row[appliedAtColumn_]) possibleStrays_.push_back(id);
}

// The row that reads by a possible stray's id takes that id back; the stray is kept under a new one.
void DamagedTableCopy::settlePossibleStrays() {
  for (const int64_t id : possibleStrays_) {
    if (stopRequested()) return;
    Row byId;
    if (readById(id, &byId) != Read::Row) continue;
    if (const auto copied = copiedRow(id); copied && *copied != byId) keep(std::move(byId));
  }
}

}  // namespace zq
