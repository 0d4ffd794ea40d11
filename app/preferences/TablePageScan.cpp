/*
 * Collects row ids straight from a database file's bytes and from the write-ahead log beside it
 * (the path plus "-wal"). ids() cuts the file into pageSize slices and each whole log frame into
 * its page, then hands each one to scanPage. scanPage reads the page's b-tree header, walks its
 * cell pointer array and pulls the id varint from each cell. On a leaf the id follows the
 * payload-size varint; on an interior page it follows the four-byte child pointer. All pages add
 * to one shared set, so duplicates collapse and the order of scanning does not change the result.
 */
#include "app/preferences/TablePageScan.h"

#include <QFile>

namespace zq {
namespace {

constexpr char kTableInteriorPage = 0x05;
constexpr char kTableLeafPage = 0x0D;
constexpr int kLeafHeaderBytes = 8;
constexpr int kInteriorHeaderBytes = 12;
constexpr int kChildPointerBytes = 4;
constexpr int kDatabaseHeaderBytes = 100;  // before the first page's own header
// Write-ahead log: its header, then frames of a frame header and one page each.
constexpr int kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;
constexpr int kMaxVarintBytes = 9;

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int byteAt(const QByteArray& bytes, int64_t at) { return static_cast<unsigned char>(bytes.at(at)); }

// A varint read only inside [at, end); nothing when it runs past.
bool readVarint(const QByteArray& bytes, int64_t at, int64_t end, int64_t* value, int* length) {
  uint64_t result = 0;
  for (int i = 0; i < kMaxVarintBytes; ++i) {
    if (at + i >= end) return false;
    const int b = byteAt(bytes, at + i);
    // The first eight bytes give seven bits each and a ninth gives all eight: 0x81 0x00 reads as 1
    // << 7 = 128 with length 2.
    if (i == kMaxVarintBytes - 1) {
      result = (result << 8) | uint64_t(b);
      *value = static_cast<int64_t>(result);
      *length = kMaxVarintBytes;
      return true;
    }
    result = (result << 7) | uint64_t(b & 0x7f);
    if (!(b & 0x80)) {
      *value = static_cast<int64_t>(result);
      *length = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

void TablePageScan::scanPage(const QByteArray& bytes, int64_t start, int pageSize, bool first, std::set<int64_t>& ids) {
  const int64_t end = start + pageSize;
  // On page 1, and on a log frame holding page 1, the b-tree header follows the 100-byte database
  // header, yet cell offsets stay relative to the page's start.
  const int64_t header = start + (first ? kDatabaseHeaderBytes : 0);
  if (end > bytes.size() || header + kLeafHeaderBytes > end) return;
  const char kind = bytes.at(header);
  if (kind != kTableLeafPage && kind != kTableInteriorPage) return;
  const bool leaf = kind == kTableLeafPage;
  const int cells = (byteAt(bytes, header + 3) << 8) | byteAt(bytes, header + 4);
  const int64_t pointers = header + (leaf ? kLeafHeaderBytes : kInteriorHeaderBytes);
  for (int i = 0; i < cells && pointers + 2 * i + 1 < end; ++i) {
    const int64_t cell = start + ((byteAt(bytes, pointers + 2 * i) << 8) | byteAt(bytes, pointers + 2 * i + 1));
    // A cell that points into the pointer array or past the page is skipped; a failed varint or an
    // id of zero or less adds nothing.
    if (cell < pointers || cell >= end) continue;
    int64_t at = cell;
    int64_t value = 0;
    int length = 0;
    if (leaf) {
      if (!readVarint(bytes, at, end, &value, &length)) continue;  // the payload's size
      at += length;
    } else {
      at += kChildPointerBytes;
    }
    if (readVarint(bytes, at, end, &value, &length) && value > 0) ids.insert(value);
  }
}

std::set<int64_t> TablePageScan::ids(const QString& path, int pageSize) {
  std::set<int64_t> ids;
  // Without a positive page size there is nothing to step by, so no file is read.
  if (pageSize <= 0) return ids;
  const QByteArray database = readAll(path);
  for (int64_t start = 0; start + pageSize <= database.size(); start += pageSize) {
    scanPage(database, start, pageSize, start == 0, ids);
  }
  // The log's frames hold newer versions of pages, some of them never written to the file yet.
  const QByteArray log = readAll(path + QStringLiteral("-wal"));
  // Each frame is a 24-byte header and then one page; a trailing partial frame is left out.
  for (int64_t frame = kLogHeaderBytes; frame + kFrameHeaderBytes + pageSize <= log.size();
       frame += kFrameHeaderBytes + pageSize) {
    // The frame header's first big-endian word is the page number, which decides whether the page
    // carries the database header.
    const int64_t page = (int64_t(byteAt(log, frame)) << 24) | (byteAt(log, frame + 1) << 16) |
                         (byteAt(log, frame + 2) << 8) | byteAt(log, frame + 3);
    scanPage(log, frame + kFrameHeaderBytes, pageSize, page == 1, ids);
  }
  return ids;
}

}  // namespace zq
