#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace zq::testsupport {

// A private D-Bus session bus that offers no service at all, the accessibility bus included (as
// in a container or on a desktop without at-spi2-core). Stopped when destroyed.
class SessionBusWithoutAccessibility {
 public:
  SessionBusWithoutAccessibility() = default;
  ~SessionBusWithoutAccessibility();
  SessionBusWithoutAccessibility(const SessionBusWithoutAccessibility&) = delete;
  SessionBusWithoutAccessibility& operator=(const SessionBusWithoutAccessibility&) = delete;

  bool start();
  QString address() const { return address_; }
  // The current environment moved onto this bus, with every other way to the accessibility bus
  // (its address, the X display's note of it) closed.
  QProcessEnvironment environment() const;

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

}  // namespace zq::testsupport
