#pragma once

#include <QString>

namespace zq::ax {

// Attribute names as callers spell them.
struct Attribute {
  static inline const QString Role = QStringLiteral("AXRole");
  static inline const QString RoleDescription = QStringLiteral("AXRoleDescription");
  static inline const QString Title = QStringLiteral("AXTitle");
  static inline const QString Value = QStringLiteral("AXValue");
  static inline const QString SelectedText = QStringLiteral("AXSelectedText");
  static inline const QString SelectedTextRange = QStringLiteral("AXSelectedTextRange");
  static inline const QString NumberOfCharacters = QStringLiteral("AXNumberOfCharacters");
  static inline const QString Parent = QStringLiteral("AXParent");
  static inline const QString Children = QStringLiteral("AXChildren");
  static inline const QString Focused = QStringLiteral("AXFocused");
  static inline const QString FocusedUIElement = QStringLiteral("AXFocusedUIElement");
  static inline const QString FocusedApplication = QStringLiteral("AXFocusedApplication");
  static inline const QString Document = QStringLiteral("AXDocument");
  static inline const QString URL = QStringLiteral("AXURL");
  static inline const QString SelectedTextMarkerRange = QStringLiteral("AXSelectedTextMarkerRange");
  // Where the caret stands, a number in UTF-16 units of the element's text; no value when the
  // element reports none. Hosts whose selection offsets go wrong still place the caret right.
  static inline const QString CaretOffset = QStringLiteral("AXCaretOffset");
  // The element's position among its parent's children, a number.
  static inline const QString IndexInParent = QStringLiteral("AXIndexInParent");
  // Parameterised.
  static inline const QString BoundsForRange = QStringLiteral("AXBoundsForRange");
  // The children whose indexes lie in a Range (fewer when the element has fewer), so a caller
  // with a budget lists only what it can use. Optional: an adapter that answers
  // ParameterizedAttributeUnsupported is read through "AXChildren" instead.
  static inline const QString ChildrenInRange = QStringLiteral("AXChildrenInRange");
  static inline const QString StringForRange = QStringLiteral("AXStringForRange");
  static inline const QString AttributedStringForRange = QStringLiteral("AXAttributedStringForRange");
  static inline const QString StringForTextMarkerRange = QStringLiteral("AXStringForTextMarkerRange");
  static inline const QString AttributedStringForTextMarkerRange =
      QStringLiteral("AXAttributedStringForTextMarkerRange");
};

// Role names that the adapters answer.
struct Role {
  static inline const QString TextField = QStringLiteral("AXTextField");
  static inline const QString SecureTextField = QStringLiteral("AXSecureTextField");
  static inline const QString TextArea = QStringLiteral("AXTextArea");
  static inline const QString WebArea = QStringLiteral("AXWebArea");
  static inline const QString Terminal = QStringLiteral("AXTerminal");
  static inline const QString StaticText = QStringLiteral("AXStaticText");
  static inline const QString Group = QStringLiteral("AXGroup");
  static inline const QString Window = QStringLiteral("AXWindow");
  static inline const QString Application = QStringLiteral("AXApplication");
  static inline const QString SystemWide = QStringLiteral("AXSystemWide");
  static inline const QString Button = QStringLiteral("AXButton");
  static inline const QString Unknown = QStringLiteral("AXUnknown");
};

}  // namespace zq::ax
