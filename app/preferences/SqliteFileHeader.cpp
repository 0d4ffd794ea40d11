#include "app/preferences/SqliteFileHeader.h"

#include "app/preferences/SqliteBytes.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace zq {
namespace {

using sqlitebytes::byteAt;
using sqlitebytes::readVarint;
using sqlitebytes::wordAt;

// Offsets and fixed values of the database header, as the file format gives them.
const QByteArray kMagic("SQLite format 3\0", 16);
constexpr int kPageSizeAt = 16;
constexpr int kWriteVersionAt = 18;
constexpr int kReadVersionAt = 19;
constexpr int kReservedAt = 20;
constexpr int kPayloadFractionsAt = 21;
const QByteArray kPayloadFractions("\x40\x20\x20", 3);
constexpr int kChangeCounterAt = 24;
constexpr int kPageCountAt = 28;
constexpr int kSchemaFormatAt = 44;
constexpr int kTextEncodingAt = 56;
constexpr int kValidForAt = 92;

constexpr int kLegacyVersion = 1;
constexpr int kLogVersion = 2;
constexpr uint32_t kNewestSchemaFormat = 4;
constexpr uint32_t kUtf8 = 1;
constexpr uint32_t kUtf16Le = 2;
constexpr uint32_t kUtf16Be = 3;
constexpr uint32_t kLastEncoding = 3;
constexpr uint32_t kEncodingBits = 3;  // SQLite reads only these
constexpr int kMinPageSize = 512;
constexpr int kDefaultPageSize = 4096;
constexpr int kMaxPageSize = 65536;
constexpr int kMinUsableSize = 480;

// B-tree page kinds, from a page's first byte.
constexpr char kPageKinds[] = {0x02, 0x05, 0x0A, 0x0D};
constexpr int kLeafHeaderBytes = 8;
constexpr char kTableLeafPage = 0x0D;
// A cell's payload stays on its page up to the page's usable size less this.
constexpr int kMaxLocalMargin = 35;
constexpr int64_t kFirstTextType = 13;

bool isPageSize(int64_t size) { return size >= kMinPageSize && size <= kMaxPageSize && (size & (size - 1)) == 0; }

// Whether the bytes at `at` read as the header of a b-tree page `pageSize` bytes long: a known
// kind, a cell count that fits, cells that start inside the page.
bool looksLikeBtreePage(const QByteArray& file, int64_t at, int64_t pageStart, int pageSize) {
  if (at + kLeafHeaderBytes > file.size()) return false;
  const char kind = file.at(at);
  if (std::find(std::begin(kPageKinds), std::end(kPageKinds), kind) == std::end(kPageKinds)) return false;
  const int cells = (byteAt(file, at + 3) << 8) | byteAt(file, at + 4);
  int contentStart = (byteAt(file, at + 5) << 8) | byteAt(file, at + 6);
  if (contentStart == 0) contentStart = kMaxPageSize;
  const int header = (kind == 0x05 || kind == 0x02) ? 12 : kLeafHeaderBytes;
  const int64_t pointersEnd = (at - pageStart) + header + 2 * int64_t(cells);
  return pointersEnd <= contentStart && contentStart <= pageSize;
}

}  // namespace

SqliteFileHeader::SqliteFileHeader(QByteArray start, int64_t fileBytes, bool hasLog)
    : start_(std::move(start)), header_(start_.left(kSize)), fileBytes_(fileBytes), hasLog_(hasLog) {}

uint32_t SqliteFileHeader::encodingInUse() const {
  const uint32_t bits = word(kTextEncodingAt) & kEncodingBits;
  return bits == 0 ? kUtf8 : bits;
}

SqliteFileHeader::SchemaCells SqliteFileHeader::schemaCells(int pageSize) const {
  SchemaCells found;
  const int64_t end = std::min<int64_t>(pageSize, start_.size());
  if (end < kSize + kLeafHeaderBytes || start_.at(kSize) != kTableLeafPage) return found;
  const int cells = (byteAt(start_, kSize + 3) << 8) | byteAt(start_, kSize + 4);
  const int64_t pointers = kSize + kLeafHeaderBytes;
  for (int i = 0; i < cells && pointers + 2 * i + 1 < end; ++i) {
    const int64_t cell = (byteAt(start_, pointers + 2 * i) << 8) | byteAt(start_, pointers + 2 * i + 1);
    int64_t payload = 0;
    int64_t id = 0;
    int payloadLength = 0;
    int idLength = 0;
    if (cell < pointers || !readVarint(start_, cell, end, &payload, &payloadLength) ||
        !readVarint(start_, cell + payloadLength, end, &id, &idLength)) {
      continue;
    }
    const int64_t record = cell + payloadLength + idLength;
    if (payload > pageSize - kMaxLocalMargin) continue;  // spills onto overflow pages
    found.end = std::max(found.end, record + payload);
    // The first column of a schema record is its kind: "table", "index", "view" or "trigger".
    int64_t headerSize = 0;
    int64_t type = 0;
    int length = 0;
    if (found.encoding || record + payload > end || !readVarint(start_, record, end, &headerSize, &length) ||
        !readVarint(start_, record + length, end, &type, &length) || type < kFirstTextType || type % 2 == 0) {
      continue;
    }
    const QByteArray kind = start_.mid(record + headerSize, (type - kFirstTextType) / 2);
    for (const QByteArray name : {"table", "index", "view", "trigger"}) {
      // The names are ASCII: in UTF-16 each letter is one byte beside a zero byte.
      QByteArray littleEndian;
      QByteArray bigEndian;
      for (const char c : name) {
        littleEndian.append(c).append('\0');
        bigEndian.append('\0').append(c);
      }
      if (kind == name) found.encoding = kUtf8;
      if (kind == littleEndian) found.encoding = kUtf16Le;
      if (kind == bigEndian) found.encoding = kUtf16Be;
    }
  }
  return found;
}

std::optional<uint32_t> SqliteFileHeader::currentPageCount() const {
  if (word(kPageCountAt) == 0 || word(kChangeCounterAt) != word(kValidForAt)) return std::nullopt;
  return word(kPageCountAt);
}

bool SqliteFileHeader::sizeDisagrees() const {
  const auto size = pageSize();
  const auto pages = currentPageCount();
  if (!size || !pages) return false;
  if (int64_t(*pages) > fileBytes_ / *size) return true;  // SQLite calls every page malformed
  return !hasLog_ && int64_t(*pages) * *size != fileBytes_;
}

uint32_t SqliteFileHeader::word(int at) const { return wordAt(header_, at); }

bool SqliteFileHeader::hasFormatString() const { return header_.startsWith(kMagic); }

std::optional<int> SqliteFileHeader::pageSize() const {
  if (header_.size() < kSize) return std::nullopt;
  const int field = (byte(kPageSizeAt) << 8) | byte(kPageSizeAt + 1);
  const int size = field == 1 ? kMaxPageSize : field;
  return isPageSize(size) ? std::optional<int>(size) : std::nullopt;
}

std::optional<QString> SqliteFileHeader::fault() const {
  if (fileBytes_ == 0) return std::nullopt;
  if (header_.size() < kSize) return QStringLiteral("the file is shorter than a database header");
  QStringList faults;
  if (!hasFormatString()) faults << QStringLiteral("its format string");
  const auto size = pageSize();
  if (!size) faults << QStringLiteral("its page size");
  if (byte(kWriteVersionAt) < kLegacyVersion || byte(kWriteVersionAt) > kLogVersion)
    faults << QStringLiteral("its write version %1").arg(byte(kWriteVersionAt));
  if (byte(kReadVersionAt) < kLegacyVersion || byte(kReadVersionAt) > kLogVersion)
    faults << QStringLiteral("its read version %1").arg(byte(kReadVersionAt));
  if (size && *size - byte(kReservedAt) < kMinUsableSize) faults << QStringLiteral("its reserved space");
  if (header_.mid(kPayloadFractionsAt, kPayloadFractions.size()) != kPayloadFractions)
    faults << QStringLiteral("its payload fractions");
  if (word(kSchemaFormatAt) > kNewestSchemaFormat)
    faults << QStringLiteral("its schema format %1").arg(word(kSchemaFormatAt));
  const SchemaCells schema = size ? schemaCells(*size) : SchemaCells{};
  // The first cell written to a page ends where its usable space ends.
  if (size && byte(kReservedAt) > 0 && schema.end > *size - byte(kReservedAt))
    faults << QStringLiteral("its reserved space");
  if (word(kTextEncodingAt) > kLastEncoding || (schema.encoding && *schema.encoding != encodingInUse()))
    faults << QStringLiteral("its text encoding");
  if (sizeDisagrees()) faults << QStringLiteral("its page size or page count");
  if (faults.isEmpty()) return std::nullopt;
  return QStringLiteral("its header is damaged (%1)").arg(faults.join(QStringLiteral(", ")));
}

int SqliteFileHeader::pageSizeFromPages(const QByteArray& file) {
  // The true size finds a b-tree page at the start of every page; half of it finds no more (the
  // pages in between start in the middle of one, and a full page's cells reach past its half); twice
  // it finds only every other one.
  int best = 0;
  int64_t bestCount = -1;
  for (int size = kMinPageSize; size <= kMaxPageSize; size *= 2) {
    if (file.size() < 2 * int64_t(size)) break;
    int64_t count = looksLikeBtreePage(file, SqliteFileHeader::kSize, 0, size) ? 1 : 0;
    for (int64_t start = size; start + size <= file.size(); start += size) {
      if (looksLikeBtreePage(file, start, start, size)) ++count;
    }
    if (count >= bestCount) {
      best = size;
      bestCount = count;
    }
  }
  return best;
}

QByteArray SqliteFileHeader::mended(const QByteArray& file) const {
  const bool hasLog = hasLog_;
  QByteArray header = header_.leftJustified(kSize, '\0', true);
  const auto put = [&](int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(value >> (8 * (3 - i)));
  };
  header.replace(0, kMagic.size(), kMagic);

  std::optional<int> size = pageSize();
  if (!size || sizeDisagrees()) {
    // The pages tell which size they are laid out in; then a current page count that disagrees
    // with the file is what was damaged.
    if (const int fromPages = pageSizeFromPages(file)) {
      size = fromPages;
    } else if (!size) {
      size = kDefaultPageSize;  // too short to tell
    }
    const int field = *size == kMaxPageSize ? 1 : *size;
    header[kPageSizeAt] = static_cast<char>(field >> 8);
    header[kPageSizeAt + 1] = static_cast<char>(field & 0xff);
  }

  const auto valid = [](int version) { return version == kLegacyVersion || version == kLogVersion; };
  const int read = byte(kReadVersionAt);
  const int write = byte(kWriteVersionAt);
  // A log with content is read only in write-ahead mode; otherwise a sound version of the two is kept.
  const int version = hasLog ? kLogVersion : valid(read) ? read : valid(write) ? write : kLegacyVersion;
  if (hasLog || !valid(read)) header[kReadVersionAt] = static_cast<char>(version);
  if (hasLog || !valid(write)) header[kWriteVersionAt] = static_cast<char>(version);
  const SchemaCells schema = schemaCells(*size);
  if (*size - byte(kReservedAt) < kMinUsableSize || schema.end > *size - byte(kReservedAt)) header[kReservedAt] = 0;
  header.replace(kPayloadFractionsAt, kPayloadFractions.size(), kPayloadFractions);
  if (word(kSchemaFormatAt) > kNewestSchemaFormat) put(kSchemaFormatAt, kNewestSchemaFormat);
  if (schema.encoding && *schema.encoding != encodingInUse()) {
    put(kTextEncodingAt, *schema.encoding);
  } else if (word(kTextEncodingAt) > kLastEncoding) {
    put(kTextEncodingAt, encodingInUse());
  }
  const auto pages = currentPageCount();
  if (pages && (int64_t(*pages) > fileBytes_ / *size || (!hasLog && int64_t(*pages) * *size != fileBytes_)))
    put(kPageCountAt, static_cast<uint32_t>(fileBytes_ / *size));
  return header;
}

std::optional<QString> SqliteFileHeader::mendFile(const QString& path, bool hasLog) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return file.errorString();
  const QByteArray bytes = file.readAll();
  if (bytes.size() < kSize) return QStringLiteral("the file is shorter than a database header");
  const SqliteFileHeader header(bytes.left(kFirstPageMaxBytes), bytes.size(), hasLog);
  if (!header.fault()) return std::nullopt;
  const QByteArray mended = header.mended(bytes);
  if (!file.seek(0) || file.write(mended) != mended.size() || !file.flush()) return file.errorString();
  return std::nullopt;
}

}  // namespace zq
