#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zq {

// What the polish button's main button shows. Stored by its raw value.
enum class PolishPopoverPrimaryButtonStyle { polishWriting, polish, iconOnly };

inline constexpr std::array<PolishPopoverPrimaryButtonStyle, 3> kAllPolishPopoverButtonStyles = {
    PolishPopoverPrimaryButtonStyle::polishWriting, PolishPopoverPrimaryButtonStyle::polish,
    PolishPopoverPrimaryButtonStyle::iconOnly};

QString rawValue(PolishPopoverPrimaryButtonStyle style);
// "Polish Writing", "Polish", "Icon Only": the accessible names of the style segments.
QString displayTitle(PolishPopoverPrimaryButtonStyle style);
// "Full", "Compact", "Icon Only": the segment labels of the controls card.
QString segmentLabel(PolishPopoverPrimaryButtonStyle style);
std::optional<PolishPopoverPrimaryButtonStyle> polishPopoverButtonStyleFromRaw(const QString& raw);

}  // namespace zq
