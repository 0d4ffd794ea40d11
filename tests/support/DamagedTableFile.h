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

  // Overwrites a page with garbage, so reading it fails.
  void garble(int page, char fill = char(0xAB)) {
    bytes_.replace(page * pageSize(), pageSize(), QByteArray(pageSize(), fill));
  }

 private:
  int byte(qsizetype at) const { return static_cast<unsigned char>(bytes_[at]); }
  int cellCount(int page) const { return (byte(page * pageSize() + 3) << 8) | byte(page * pageSize() + 4); }

  QString path_;
  QByteArray bytes_;
};

}  // namespace zq::testsupport
