#pragma once

#include <QString>
#include <cstdint>

namespace zq::ax {

// The accessibility error numbering that callers branch on and write into log lines as decimal
// codes. The numbers are part of the log format, so they never change.
enum class Error : int32_t {
  Success = 0,
  Failure = -25200,
  IllegalArgument = -25201,
  InvalidUIElement = -25202,
  InvalidUIElementObserver = -25203,
  CannotComplete = -25204,
  AttributeUnsupported = -25205,
  ActionUnsupported = -25206,
  NotificationUnsupported = -25207,
  NotImplemented = -25208,
  NotificationAlreadyRegistered = -25209,
  NotificationNotRegistered = -25210,
  APIDisabled = -25211,
  NoValue = -25212,
  ParameterizedAttributeUnsupported = -25213,
  NotEnoughPrecision = -25214,
};

inline int32_t code(Error error) { return static_cast<int32_t>(error); }

// A readable name for diagnostics ("cannotComplete (-25204)").
QString describe(Error error);

}  // namespace zq::ax
