#pragma once

#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/ax/Value.h"

namespace zq::testsupport {

// One of our test editors running as its own process. Stopped (and reaped) when destroyed.
class HostProcess {
 public:
  enum class Toolkit { Qt, Gtk, Gtk4 };
  enum class Field { Single, Multi };
  // How long a host may take to show its window.
  static constexpr std::chrono::milliseconds kStartTimeout{15000};

  struct Options {
    QString single;
    QString multi;
    Field focus = Field::Single;
    std::optional<ax::Range> selection;  // UTF-16 units, in the focused field
  };

  HostProcess() = default;
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Further arguments of the host program (see its usage line), for the next start.
  void setExtraArguments(const QStringList& arguments) { extraArguments_ = arguments; }
  // Starts the host and waits until it reports its window shown.
  bool start(Toolkit toolkit, const Options& options);
  qint64 pid() const { return process_.processId(); }
  QString errorOutput();
  // The complete lines the host has printed since it reported its window shown.
  QStringList outputLines();

  static const char* name(Toolkit toolkit) {
    return toolkit == Toolkit::Qt ? "Qt" : toolkit == Toolkit::Gtk ? "GTK" : "GTK4";
  }

 private:
  QProcess process_;
  QStringList extraArguments_;
  QByteArray output_;
};

// Serves the event loop until the predicate holds or the time-out passes (integration tests
// only: real programs answer in real time).
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

}  // namespace zq::testsupport
