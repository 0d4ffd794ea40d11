#include "platform/desktop/QtNetworkPath.h"

#include <QMetaObject>
#include <QNetworkInformation>

namespace zq::platform {
namespace {

NetworkPath::Status statusFor(QNetworkInformation::Reachability reachability) {
  switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
      return NetworkPath::Status::Unsatisfied;
    case QNetworkInformation::Reachability::Unknown:  // the backend does not know: assume a path
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
      break;
  }
  // Local and site networks still give a path (the dev backend on loopback answers, a company
  // network may reach the backend); whether the internet answers is the probe's question.
  return NetworkPath::Status::Satisfied;
}

}  // namespace

QtNetworkPath::QtNetworkPath() {
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    information_ = QNetworkInformation::instance();
  }
}

QtNetworkPath::~QtNetworkPath() { cancel(); }

bool QtNetworkPath::hasBackend() const { return !information_.isNull(); }

void QtNetworkPath::start(UpdateHandler handler) {
  cancel();
  handler_ = std::move(handler);
  if (!information_) return;
  QObject::connect(information_.data(), &QNetworkInformation::reachabilityChanged, &context_,
                   [this](QNetworkInformation::Reachability) { deliver(); });
  // The current path arrives like an update, on a later turn of the loop.
  QMetaObject::invokeMethod(
      &context_, [this]() { deliver(); }, Qt::QueuedConnection);
}

void QtNetworkPath::cancel() {
  if (information_) QObject::disconnect(information_.data(), nullptr, &context_, nullptr);
  handler_ = nullptr;
}

void QtNetworkPath::deliver() {
  if (!handler_ || !information_) return;
  handler_(statusFor(information_->reachability()));
}

}  // namespace zq::platform
