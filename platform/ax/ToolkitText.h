#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/ax/TextOffsets.h"
#include "platform/ax/Value.h"

namespace zq::ax {

// One text element's text as a toolkit reports it on the accessibility bus, turned into the
// document's text in UTF-16 units, with offsets mapped both ways.
//
// Two things hosts get wrong are undone here:
// - The unit of offsets. It is decided by what the element itself answers, not by its toolkit's
//   name (an office suite on the GTK bridge counts UTF-16 units): when the text holds characters
//   beyond U+FFFF, a character count equal to the UTF-16 length means UTF-16 units, one equal to
//   the code-point count means code points. Otherwise the toolkit's usual unit holds.
// - Invisible characters the host inserts. A browser engine reports a U+FEFF after every
//   character beyond U+FFFF that is not in the document (its copy has none). Such a U+FEFF is
//   dropped from the text; a U+FEFF anywhere else is the document's own and stays.
class ToolkitText {
 public:
  // raw: the whole text as reported; characterCount: the element's own count (nothing when it
  // was not asked for or did not answer); usual: the unit the toolkit's name suggests.
  ToolkitText(QString raw, std::optional<int64_t> characterCount, TextOffsets::Unit usual);

  // Whether the unit can only be told from the element's character count (the text holds
  // characters beyond U+FFFF); otherwise the count need not be asked for.
  static bool needsCharacterCount(const QString& raw);

  const QString& raw() const { return raw_; }
  // The document's text: raw without the host-inserted U+FEFFs.
  const QString& text() const { return text_; }
  TextOffsets::Unit unit() const { return unit_; }

  // A toolkit offset as a UTF-16 offset in text(); nothing outside the text or inside a pair.
  std::optional<int64_t> fromToolkit(int64_t offset) const;
  // A UTF-16 offset in text() as a toolkit offset; a position where a U+FEFF was dropped maps
  // past it, so a range never ends between a character and its inserted U+FEFF.
  std::optional<int64_t> toToolkit(int64_t utf16) const;
  // A toolkit selection (either order) as a range of text().
  std::optional<Range> rangeFromToolkit(int64_t start, int64_t end) const;

 private:
  QString raw_;
  QString text_;
  TextOffsets::Unit unit_;
  // Positions in raw_ of the dropped U+FEFFs, ascending.
  QList<int64_t> dropped_;
};

}  // namespace zq::ax
