/*
 * Gathers a database's pages from its file and from its write-ahead log's committed frames, then
 * reads table rows straight from them without SQLite. The constructor fills pages_, keyed by page
 * number from 1, with committed log pages replacing file pages. page(), ids(), freePages() and
 * records() all read that map afterward, bounding every offset by usable_, the page size less the
 * reserved bytes. records() skips page 1, the free list's pages and anything but table leaves. It
 * joins each cell's payload across overflow pages with payload() and splits it into column values
 * with decode(); a cell that fails any step is dropped, not its page.
 */
#include "app/preferences/TablePages.h"

#include "app/preferences/SqliteBytes.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <cstring>

namespace zq {
namespace {

using sqlitebytes::byteAt;
using sqlitebytes::readVarint;
using sqlitebytes::wordAt;

constexpr char kTableInteriorPage = 0x05;
constexpr char kTableLeafPage = 0x0D;
constexpr int kLeafHeaderBytes = 8;
constexpr int kInteriorHeaderBytes = 12;
constexpr int kChildPointerBytes = 4;
constexpr int kDatabaseHeaderBytes = 100;  // before the first page's own header
constexpr int kFirstTrunkAt = 32;          // in the database header: the free list
constexpr int kFreePageCountAt = 36;
// Write-ahead log: its header (salts at 16), then frames of a frame header and one page each.
constexpr int kLogHeaderBytes = 32;
constexpr int kLogPageSizeAt = 8;
constexpr int kLogSaltsAt = 16;
constexpr int kFrameHeaderBytes = 24;
constexpr int kFrameCommitSizeAt = 4;
constexpr int kFrameSaltsAt = 8;
constexpr int kSaltBytes = 8;
// Record serial types.
constexpr int64_t kFirstBlobType = 12;
constexpr int kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a page's b-tree header starts: after the database header on the first page.
int64_t headerOffset(uint32_t number) { return number == 1 ? kDatabaseHeaderBytes : 0; }

}  // namespace

TablePages::TablePages(const QString& path, int pageSize, int reservedBytes)
    : pageSize_(pageSize), usable_(pageSize - reservedBytes) {
  // With no usable space past the database header the map stays empty, so page() returns null and
  // the other readers return nothing.
  if (pageSize_ <= 0 || usable_ <= kDatabaseHeaderBytes) return;
  const QByteArray database = readAll(path);
  for (int64_t start = 0; start + pageSize_ <= database.size(); start += pageSize_) {
    // Page numbers count from 1, so bytes 0 to pageSize-1 are page 1; a trailing partial page is
    // left out.
    pages_[static_cast<uint32_t>(start / pageSize_ + 1)] = database.mid(start, pageSize_);
  }
  // The log's committed frames hold newer versions of pages, some never written to the file yet;
  // frames of an earlier log (other salts) and those after the last commit are not the database.
  const QByteArray log = readAll(path + QStringLiteral("-wal"));
  // A log whose header gives another page size is ignored whole, as is one too short for a header.
  if (log.size() < kLogHeaderBytes || int64_t(wordAt(log, kLogPageSizeAt)) != pageSize_) return;
  const QByteArray salts = log.mid(kLogSaltsAt, kSaltBytes);
  std::map<uint32_t, QByteArray> uncommitted;
  for (int64_t frame = kLogHeaderBytes; frame + kFrameHeaderBytes + pageSize_ <= log.size();
       frame += kFrameHeaderBytes + pageSize_) {
    // The first frame whose salts differ from the log header's ends the walk.
    if (log.mid(frame + kFrameSaltsAt, kSaltBytes) != salts) break;
    uncommitted[wordAt(log, frame)] = log.mid(frame + kFrameHeaderBytes, pageSize_);
    // A nonzero commit size closes a transaction: its pages replace the file's, and a later frame
    // of the same page wins. Frames after the last commit stay in uncommitted and are dropped.
    if (wordAt(log, frame + kFrameCommitSizeAt) != 0) {
      for (auto& [number, bytes] : uncommitted) pages_[number] = std::move(bytes);
      uncommitted.clear();
    }
  }
}

const QByteArray* TablePages::page(uint32_t number) const {
  const auto found = pages_.find(number);
  return found == pages_.end() ? nullptr : &found->second;
}

std::set<int64_t> TablePages::ids() const {
  std::set<int64_t> ids;
  for (const auto& [number, bytes] : pages_) {
    // Offsets stay page-relative because each map entry is exactly one page.
    const int64_t header = headerOffset(number);
    const char kind = bytes.at(header);
    if (kind != kTableLeafPage && kind != kTableInteriorPage) continue;
    const bool leaf = kind == kTableLeafPage;
    const int cells = (byteAt(bytes, header + 3) << 8) | byteAt(bytes, header + 4);
    const int64_t pointers = header + (leaf ? kLeafHeaderBytes : kInteriorHeaderBytes);
    // Pointers and cells must lie inside the usable area, so the reserved bytes at a page's end
    // are never read as cells.
    for (int i = 0; i < cells && pointers + 2 * i + 1 < usable_; ++i) {
      const int64_t cell = (byteAt(bytes, pointers + 2 * i) << 8) | byteAt(bytes, pointers + 2 * i + 1);
      if (cell < pointers || cell >= usable_) continue;
      int64_t at = cell;
      int64_t value = 0;
      int length = 0;
      if (leaf) {
        if (!readVarint(bytes, at, usable_, &value, &length)) continue;  // the payload's size
        at += length;
      } else {
        at += kChildPointerBytes;
      }
      if (readVarint(bytes, at, usable_, &value, &length) && value > 0) ids.insert(value);
    }
  }
  return ids;
}

std::set<uint32_t> TablePages::freePages() const {
  std::set<uint32_t> free;
  const QByteArray* first = page(1);
  if (!first) return free;
  // A trunk holds the next trunk's number and its leaf count in its first eight bytes, then
  // four-byte leaf numbers: 1022 of them when usable_ is 4096.
  const int64_t entriesPerTrunk = (usable_ - 8) / 4;
  uint32_t trunk = wordAt(*first, kFirstTrunkAt);
  // A damaged list may go round in circles or name pages that are not there: each page once.
  for (int64_t left = wordAt(*first, kFreePageCountAt); trunk != 0 && left > 0 && !free.count(trunk); --left) {
    const QByteArray* bytes = page(trunk);
    if (!bytes) break;
    free.insert(trunk);
    // The leaf count is capped at what a trunk can hold, so a damaged count cannot read past the
    // page.
    const int64_t leaves = std::min<int64_t>(wordAt(*bytes, 4), entriesPerTrunk);
    for (int64_t i = 0; i < leaves; ++i) free.insert(wordAt(*bytes, 8 + 4 * i));
    left -= leaves;
    trunk = wordAt(*bytes, 0);
  }
  return free;
}

// The whole payload of a leaf cell, its overflow pages followed, as SQLite lays it out.
bool TablePages::payload(const QByteArray& bytes, int64_t cell, const std::function<bool(int64_t id)>& skip,
                         int64_t* id, std::string* out) const {
  int64_t size = 0;
  int64_t at = cell;
  int length = 0;
  // A cell is the payload-size varint, then the row-id varint, then the payload; skip sees the id
  // before any payload is copied.
  if (!readVarint(bytes, at, usable_, &size, &length)) return false;
  at += length;
  if (!readVarint(bytes, at, usable_, id, &length) || (skip && skip(*id))) return false;
  at += length;
  // No payload is longer than the pages it could be spread over.
  if (size < 0 || size > int64_t(pages_.size()) * usable_) return false;
  // With usable_ 4096, maxLocal is 4061 and minLocal is 4084*32/255-23 = 489. A 5000-byte payload
  // keeps 489 + (5000-489) % 4092 = 908 bytes on this page. The four bytes after them name the
  // first overflow page.
  const int64_t maxLocal = usable_ - 35;
  const int64_t minLocal = ((usable_ - 12) * 32 / 255) - 23;
  int64_t local = size;
  if (size > maxLocal) {
    const int64_t spread = minLocal + (size - minLocal) % (usable_ - 4);
    local = spread <= maxLocal ? spread : minLocal;
  }
  if (at + local > usable_) return false;
  out->assign(bytes.constData() + at, static_cast<size_t>(local));
  if (local == size) return true;
  if (at + local + 4 > usable_) return false;
  uint32_t next = wordAt(bytes, at + local);
  std::set<uint32_t> visited;
  // Each overflow page starts with the next page's number and carries up to usable_-4 payload
  // bytes, so the example takes its remaining 4092 from one page. A page seen twice, absent, or
  // numbered zero ends the read with false.
  while (int64_t(out->size()) < size) {
    const QByteArray* overflow = next != 0 && visited.insert(next).second ? page(next) : nullptr;
    if (!overflow) return false;
    const int64_t take = std::min<int64_t>(size - int64_t(out->size()), usable_ - 4);
    out->append(overflow->constData() + 4, static_cast<size_t>(take));
    next = wordAt(*overflow, 0);
  }
  return true;
}

bool TablePages::decode(const std::string& payload, size_t maxColumns, std::vector<Value>* columns) {
  const int64_t end = static_cast<int64_t>(payload.size());
  int64_t headerSize = 0;
  int length = 0;
  // The record header starts with its own size varint, so headerSize must cover at least that
  // varint and fit inside the payload.
  if (!readVarint(payload, 0, end, &headerSize, &length) || headerSize < length || headerSize > end) return false;
  std::vector<int64_t> types;
  for (int64_t at = length; at < headerSize;) {
    int64_t type = 0;
    // A record with more types than maxColumns fails whole rather than being cut short.
    if (!readVarint(payload, at, headerSize, &type, &length) || types.size() >= maxColumns) return false;
    types.push_back(type);
    at += length;
  }
  int64_t at = headerSize;
  for (const int64_t type : types) {
    Value value;
    if (type == 0) {
      value.type = SQLITE_NULL;
    } else if (type >= 1 && type <= 6) {
      // Serial types 1 to 6 are big-endian two's-complement integers of 1, 2, 3, 4, 6 and 8 bytes;
      // type 5, for example, reads six bytes.
      const int bytes = kIntegerBytes[type];
      if (at + bytes > end) return false;
      int64_t integer = static_cast<signed char>(payload[at]);  // sign from the first byte
      for (int i = 1; i < bytes; ++i) integer = (integer << 8) | static_cast<unsigned char>(payload[at + i]);
      value.type = SQLITE_INTEGER;
      value.integer = integer;
      at += bytes;
    } else if (type == 7) {
      // Type 7 is an eight-byte big-endian IEEE double; its bits are assembled and then copied
      // into real.
      if (at + 8 > end) return false;
      uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(payload[at + i]);
      value.type = SQLITE_FLOAT;
      std::memcpy(&value.real, &bits, sizeof bits);
      at += 8;
    } else if (type == 8 || type == 9) {
      // Types 8 and 9 store the integers 0 and 1 in no bytes.
      value.type = SQLITE_INTEGER;
      value.integer = type - 8;
    } else if (type >= kFirstBlobType) {
      // From 12 on, even types are blobs and odd ones are text of (type-12)/2 bytes: type 23 gives
      // five bytes of text.
      const int64_t bytes = (type - kFirstBlobType) / 2;
      if (bytes > end - at) return false;
      value.type = type % 2 == 1 ? SQLITE_TEXT : SQLITE_BLOB;
      value.bytes = payload.substr(static_cast<size_t>(at), static_cast<size_t>(bytes));
      at += bytes;
    } else {
      return false;  // 10 and 11 are reserved
    }
    // On failure the caller's vector keeps the values pushed so far.
    columns->push_back(std::move(value));
  }
  return true;
}

std::vector<TablePages::Record> TablePages::records(size_t maxColumns,
                                                    const std::function<bool(int64_t id)>& skip) const {
  std::vector<Record> records;
  // Computed once for the whole walk, since every page is checked against it.
  const std::set<uint32_t> free = freePages();
  for (const auto& [number, bytes] : pages_) {
    // The first page holds the schema; free pages hold nothing of the database (a deleted row
    // must not come back).
    if (number == 1 || free.count(number) || bytes.at(0) != kTableLeafPage) continue;
    const int cells = (byteAt(bytes, 3) << 8) | byteAt(bytes, 4);
    for (int i = 0; i < cells && kLeafHeaderBytes + 2 * i + 1 < usable_; ++i) {
      const int64_t cell = (byteAt(bytes, kLeafHeaderBytes + 2 * i) << 8) | byteAt(bytes, kLeafHeaderBytes + 2 * i + 1);
      // A cell must start past the pointer array of all cells, not only past this pointer; one
      // outside that range, or outside the usable area, is skipped.
      if (cell < kLeafHeaderBytes + 2 * cells || cell >= usable_) continue;
      Record record;
      std::string bytesOfRecord;
      // A skipped id, a broken overflow chain, or a record that does not decode drops only this
      // cell.
      if (!payload(bytes, cell, skip, &record.id, &bytesOfRecord)) continue;
      if (!decode(bytesOfRecord, maxColumns, &record.columns)) continue;
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace zq
