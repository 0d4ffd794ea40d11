#pragma once

// Damage of the kind a crash or a bad disk leaves in a history file, done to its bytes: table
// b-tree pages whose cells come back out of order, row ids that no longer rise, pages of garbage.
// Header-only so the history benchmark can build its damaged files the same way as the tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace zq::testsupport {

class DamagedTableFile {
 public:
  static constexpr char kTableInteriorPage = 0x05;
  static constexpr char kTableLeafPage = 0x0D;

  explicit DamagedTableFile(const QString& path) : path_(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll();
  }

  bool save() const {
    QFile file(path_);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes_) == bytes_.size();
  }

  const QByteArray& bytes() const { return bytes_; }
  void setBytes(QByteArray bytes) { bytes_ = std::move(bytes); }

  int pageSize() const {
    const int size = (byte(16) << 8) | byte(17);
    return size == 1 ? 65536 : size;
  }
  int pageCount() const { return static_cast<int>(bytes_.size() / pageSize()); }

  // Page numbers (0-based, the first page left out: it holds the schema) of the given kind.
  std::vector<int> pages(char kind) const {
    std::vector<int> found;
    for (int page = 1; page < pageCount(); ++page) {
      if (bytes_[page * pageSize()] == kind) found.push_back(page);
    }
    return found;
  }

  // Shuffles the cell pointers of every page of the kind, so the cells come back out of order.
  void shuffleCells(char kind, unsigned seed) {
    std::mt19937 random(seed);
    for (const int page : pages(kind)) {
      const int base = page * pageSize();
      const int header = kind == kTableLeafPage ? 8 : 12;
      std::vector<QByteArray> pointers;
      for (int i = 0; i < cellCount(page); ++i) pointers.push_back(bytes_.mid(base + header + 2 * i, 2));
      std::shuffle(pointers.begin(), pointers.end(), random);
      for (int i = 0; i < static_cast<int>(pointers.size()); ++i) bytes_.replace(base + header + 2 * i, 2, pointers[i]);
    }
  }

  // Rewrites the row id of every leaf cell in place (same length): one-byte ids become 0 or 1,
  // two-byte ids any two-byte value, so ids come back as 1, 0, 9857, 0, …
  void scrambleRowIds(unsigned seed) {
    std::mt19937 random(seed);
    for (const int page : pages(kTableLeafPage)) {
      const int base = page * pageSize();
      for (int i = 0; i < cellCount(page); ++i) {
        int at = base + ((byte(base + 8 + 2 * i) << 8) | byte(base + 9 + 2 * i));
        while (at < bytes_.size() && (byte(at) & 0x80)) ++at;  // the payload size
        ++at;
        if (at + 1 >= bytes_.size()) continue;
        if (!(byte(at) & 0x80)) {
          bytes_[at] = static_cast<char>(random() % 2);
        } else if (!(byte(at + 1) & 0x80)) {
          const int id = 128 + static_cast<int>(random() % (16384 - 128));
          bytes_[at] = static_cast<char>(0x80 | (id >> 7));
          bytes_[at + 1] = static_cast<char>(id & 0x7f);
        }
      }
    }
  }

  // Row ids of the cells of a table leaf page, in cell order.
  std::vector<int64_t> rowIds(int page) const {
    std::vector<int64_t> ids;
    for (int i = 0; i < cellCount(page); ++i) ids.push_back(varint(rowIdAt(page, i)).value);
    return ids;
  }

  // Gives one cell of a leaf page another row id, written in the same number of bytes as the one
  // it replaces (false when it does not fit), as a stray bit in a cell does.
  bool setRowId(int page, int cell, int64_t id) {
    const qsizetype at = rowIdAt(page, cell);
    const int length = varint(at).length;
    if (length > 8 || id < 0 || id >= (int64_t(1) << (7 * length))) return false;
    for (int i = length - 1; i >= 0; --i, id >>= 7) {
      bytes_[at + i] = static_cast<char>((id & 0x7f) | (i == length - 1 ? 0 : 0x80));
    }
    return true;
  }

  // Points one cell of a leaf page at the page's unallocated space (zeros), where SQLite reads an
  // empty record under id 0. With `added` the cell's pointer stays and another pointer is put
  // before it (the page's cell count grows by one); otherwise the cell's own pointer moves.
  bool pointCellIntoFreeSpace(int page, int cell, bool added) {
    const int base = page * pageSize();
    const int cells = cellCount(page);
    const int arrayEnd = 8 + 2 * (cells + (added ? 1 : 0));
    const int contentStart = (byte(base + 5) << 8) | byte(base + 6);
    const int target = arrayEnd + 16;
    if (cell >= cells || target + 16 > contentStart) return false;
    for (int at = target; at < target + 16; ++at) {
      if (bytes_[base + at] != 0) return false;  // not free space
    }
    if (added) {
      const int at = base + 8 + 2 * cell;
      bytes_.insert(at, 2, '\0');
      bytes_.remove(base + arrayEnd + 2, 2);  // the page keeps its length: one byte pair of free space less
      bytes_[base + 3] = static_cast<char>((cells + 1) >> 8);
      bytes_[base + 4] = static_cast<char>((cells + 1) & 0xff);
    }
    bytes_[base + 8 + 2 * cell] = static_cast<char>(target >> 8);
    bytes_[base + 9 + 2 * cell] = static_cast<char>(target & 0xff);
    return true;
  }

  // Changes the serial type of one column in a leaf cell's record header (one byte before and
  // after), so the header no longer matches the bytes that follow it.
  bool setSerialType(int page, int cell, int column, int type) {
    qsizetype at = rowIdAt(page, cell);
    at += varint(at).length;  // the record header's size
    at += varint(at).length;  // the first serial type
    for (int i = 0; i < column; ++i) at += varint(at).length;
    if (varint(at).length != 1 || type > 0x7f) return false;
    bytes_[at] = static_cast<char>(type);
    return true;
  }

  // Points every child of an interior table page (its cells and its right-most pointer) at one
  // page, so the table hands that page's rows back once for each child.
  void pointEveryChildAt(int interiorPage, int childPage) {
    const int base = interiorPage * pageSize();
    const auto put = [&](qsizetype at) {
      const quint32 number = static_cast<quint32>(childPage + 1);  // 1-based in the file
      for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(number >> (8 * (3 - i)));
    };
    put(base + 8);
    for (int i = 0; i < cellCount(interiorPage); ++i)
      put(base + ((byte(base + 12 + 2 * i) << 8) | byte(base + 13 + 2 * i)));
  }

  // The two header bytes that give the page size.
  void setPageSizeField(quint16 value) {
    bytes_[16] = static_cast<char>(value >> 8);
    bytes_[17] = static_cast<char>(value & 0xff);
  }

  // Random bytes at random places in pages of the kind, as a failing disk leaves them.
  void scatterBytes(char kind, int count, unsigned seed) {
    std::mt19937 random(seed);
    const std::vector<int> candidates = pages(kind);
    for (int i = 0; i < count && !candidates.empty(); ++i) {
      const int page = candidates[random() % candidates.size()];
      bytes_[page * pageSize() + static_cast<int>(random() % pageSize())] = static_cast<char>(random() % 256);
    }
  }

  // Overwrites a page with garbage, so reading it fails.
  void garble(int page, char fill = char(0xAB)) {
    bytes_.replace(page * pageSize(), pageSize(), QByteArray(pageSize(), fill));
  }

 private:
  int byte(qsizetype at) const { return static_cast<unsigned char>(bytes_[at]); }
  int cellCount(int page) const { return (byte(page * pageSize() + 3) << 8) | byte(page * pageSize() + 4); }
  struct Varint {
    int64_t value = 0;
    int length = 0;
  };
  Varint varint(qsizetype at) const {
    Varint v;
    while (v.length < 9 && at + v.length < bytes_.size()) {
      const int b = byte(at + v.length++);
      v.value = (v.value << 7) | (b & 0x7f);
      if (!(b & 0x80)) break;
    }
    return v;
  }
  // Where the row id of a leaf cell starts: after the payload size.
  qsizetype rowIdAt(int page, int cell) const {
    const int base = page * pageSize();
    const qsizetype at = base + ((byte(base + 8 + 2 * cell) << 8) | byte(base + 9 + 2 * cell));
    return at + varint(at).length;
  }

  QString path_;
  QByteArray bytes_;
};

}  // namespace zq::testsupport
