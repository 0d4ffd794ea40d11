#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zq {

// The 100-byte header at the start of an SQLite database file, judged by the file format's own
// rules. A damaged header makes SQLite refuse the whole file ("file is not a database",
// "unsupported file format"), open it read-only, or call every page malformed, although the pages
// that hold the rows may be sound; a copy with its header mended reads them again.
class SqliteFileHeader {
 public:
  static constexpr int kSize = 100;
  // The most bytes of the file it reads: its first page at the largest page size. The first page
  // holds the schema after the header, which tells where its cells end and how its text is encoded.
  static constexpr int kFirstPageMaxBytes = 65536;

  // `start` is the file's first bytes (up to kFirstPageMaxBytes), `fileBytes` the file's size;
  // `hasLog` tells that a write-ahead log with content lies beside it (its pages may make the file
  // larger).
  SqliteFileHeader(QByteArray start, int64_t fileBytes, bool hasLog);

  // What in the header breaks the format's rules, in words that quote nothing of the file; nothing
  // for a sound header, or for an empty file (which SQLite makes a new database of).
  std::optional<QString> fault() const;
  // The header with every broken field set to the value the rest of the file implies: the page
  // size its pages are laid out in, the format versions (2, write-ahead, when the file has a log
  // with content beside it), the fixed payload fractions, a supported schema format, UTF-8, and
  // a page count no larger than the file, the reserved space and text encoding the schema's cells
  // are written with. Sound fields are kept as they are.
  QByteArray mended(const QByteArray& file) const;
  // mended() written over the first bytes of the file at `path` when its header is damaged;
  // answers why it failed.
  static std::optional<QString> mendFile(const QString& path, bool hasLog);

  // Whether the file starts as every SQLite database does.
  bool hasFormatString() const;
  // The bytes at the end of each page that hold no cells.
  int reservedBytes() const { return header_.size() < kSize ? 0 : static_cast<unsigned char>(header_[20]); }
  // The page size the header gives, or nothing when it is no page size.
  std::optional<int> pageSize() const;

 private:
  int byte(int at) const { return static_cast<unsigned char>(header_[at]); }
  uint32_t word(int at) const;
  // The page count the header gives while it says the count is current; nothing otherwise.
  std::optional<uint32_t> currentPageCount() const;
  // Whether the page size and the current page count disagree with the file's size: one of them
  // is damaged (a file without a log to grow it into is whole pages, as many as the header says).
  bool sizeDisagrees() const;
  // The page size the file's pages are laid out in, read from its pages.
  static int pageSizeFromPages(const QByteArray& file);
  // What the schema's cells on the first page (a leaf) say of a page `pageSize` bytes long: where
  // the last of them ends, and the text encoding its first record's type name is written in.
  struct SchemaCells {
    int64_t end = 0;
    std::optional<uint32_t> encoding;
  };
  SchemaCells schemaCells(int pageSize) const;
  // The text encoding SQLite reads the file with (the field's low bits, UTF-8 for none).
  uint32_t encodingInUse() const;

  QByteArray start_;
  QByteArray header_;
  int64_t fileBytes_;
  bool hasLog_;
};

}  // namespace zq
