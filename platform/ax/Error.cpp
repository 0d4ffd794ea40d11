/*
 * Turns an Error into a diagnostic string that joins a camel-case name with its decimal code. For
 * example, CannotComplete gives "cannotComplete (-25204)".
 */
#include "platform/ax/Error.h"

namespace zq::ax {

QString describe(Error error) {
  // A value outside the enumeration, such as one cast from an unknown integer, matches no case and
  // keeps this name.
  const char* name = "unknown";
  switch (error) {
    case Error::Success:
      name = "success";
      break;
    case Error::Failure:
      name = "failure";
      break;
    case Error::IllegalArgument:
      name = "illegalArgument";
      break;
    case Error::InvalidUIElement:
      name = "invalidUIElement";
      break;
    case Error::InvalidUIElementObserver:
      name = "invalidUIElementObserver";
      break;
    case Error::CannotComplete:
      name = "cannotComplete";
      break;
    case Error::AttributeUnsupported:
      name = "attributeUnsupported";
      break;
    case Error::ActionUnsupported:
      name = "actionUnsupported";
      break;
    case Error::NotificationUnsupported:
      name = "notificationUnsupported";
      break;
    case Error::NotImplemented:
      name = "notImplemented";
      break;
    case Error::NotificationAlreadyRegistered:
      name = "notificationAlreadyRegistered";
      break;
    case Error::NotificationNotRegistered:
      name = "notificationNotRegistered";
      break;
    case Error::APIDisabled:
      name = "apiDisabled";
      break;
    case Error::NoValue:
      name = "noValue";
      break;
    case Error::ParameterizedAttributeUnsupported:
      name = "parameterizedAttributeUnsupported";
      break;
    case Error::NotEnoughPrecision:
      name = "notEnoughPrecision";
      break;
  }
  // The code is printed as a number even for unknown values, so a cast from -1 prints as "unknown
  // (-1)" and the log line still carries the raw code.
  return QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(code(error));
}

}  // namespace zq::ax
