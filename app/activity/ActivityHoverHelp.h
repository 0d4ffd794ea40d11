#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace zq {

// The activity window's hover help bubbles and their container, in one place. Every bubble here
// sits below its control, shows at once and keeps the default padding and width.
class ActivityHoverHelp {
 public:
  ActivityHoverHelp() = delete;

  static constexpr double kHoverDelaySeconds = 0;

  static void below(QWidget& control, const QString& text);
  // Bubbles of the controls inside stay within `container`.
  static void container(QWidget& container);
  // The text given to `control`, for tests.
  static std::optional<QString> text(const QWidget& control);
  static bool isContainer(const QWidget& widget);
};

}  // namespace zq
