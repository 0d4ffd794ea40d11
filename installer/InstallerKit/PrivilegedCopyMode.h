#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/desktop/ExtendedAttributes.h"

namespace zq::installer {

// The installer run with administrator rights for one job: "--copy-bundle SOURCE DESTINATION"
// puts the bundle at SOURCE in place at DESTINATION. It is the only thing that runs with those
// rights, so it trusts nothing it is given: the destination must be exactly the system
// destination, the source must be a Zenquill bundle, and no shell ever sees either path.
class PrivilegedCopyMode {
 public:
  static constexpr char kOption[] = "--copy-bundle";
  // Exit statuses; pkexec keeps 126 and 127 for itself.
  static constexpr int kSucceeded = 0;
  static constexpr int kFailed = 1;
  static constexpr int kUsage = 2;

  // `arguments` follow the program name. Problems go to `error` as one line each.
  static int run(const QStringList& arguments, const QString& systemDestination,
                 platform::ExtendedAttributes& attributes, const std::function<void(const QString&)>& error);
};

}  // namespace zq::installer
