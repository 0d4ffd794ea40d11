#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "platform/ax/Error.h"

namespace zq::ax {

class Element;
using ElementRef = std::shared_ptr<Element>;
using ElementList = QList<ElementRef>;

// Location and length in UTF-16 code units of the element's text.
struct Range {
  int64_t location = 0;
  int64_t length = 0;
  bool operator==(const Range&) const = default;
};

// Screen points, origin at the top-left of the primary screen, y downwards.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// An opaque text-marker range handed back unchanged to the element that gave it.
struct TextMarker {
  QByteArray data;
  bool operator==(const TextMarker&) const = default;
};

// The value of one attribute: nothing, a string, a range, a rectangle, an element, a list of
// elements, a number, a Boolean or a text marker.
using Value = std::variant<std::monostate, QString, Range, Rect, ElementRef, ElementList, double, bool, TextMarker>;

// The answer of one read: an error code and, on success, a value.
struct Result {
  Error error = Error::Success;
  Value value;

  bool ok() const { return error == Error::Success; }
  static Result failure(Error e) { return Result{e, {}}; }

  // Typed access: the value when the read succeeded and holds that type, nothing otherwise.
  template <typename T>
  std::optional<T> as() const {
    if (!ok()) return std::nullopt;
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::nullopt;
  }
  std::optional<QString> string() const { return as<QString>(); }
  std::optional<Range> range() const { return as<Range>(); }
  std::optional<Rect> rect() const { return as<Rect>(); }
  ElementRef element() const { return as<ElementRef>().value_or(nullptr); }
};

// The answer of a settable test.
struct Settable {
  Error error = Error::Success;
  bool settable = false;
};

}  // namespace zq::ax
