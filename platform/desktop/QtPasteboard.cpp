#include "platform/desktop/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/desktop/X11SelectionReader.h"
#include "platform/foundation/LogLine.h"

namespace zq::platform {

namespace {
// Formats Qt makes up from others (an image decoded into a QImage); the raw formats they come
// from are kept instead.
bool isDerivedFormat(const QString& mimeType) { return mimeType.startsWith(QLatin1String("application/x-qt-image")); }

// The text of a clipboard or PRIMARY in the first of Pasteboard::kTextFormats it has. Qt's own
// text() asks for "text/plain;charset=utf-8" first, which GTK fills with CR LF line breaks; asked
// for "text/plain", Qt reads the X11 target "UTF8_STRING", which keeps the document's.
std::optional<QString> textOf(const QMimeData* data) {
  if (!data) return std::nullopt;
  for (const QString& format : Pasteboard::kTextFormats) {
    const QByteArray bytes = data->data(format);
    if (!bytes.isEmpty()) return QString::fromUtf8(bytes);
  }
  if (!data->hasText()) return std::nullopt;
  return data->text();
}
}  // namespace

QtPasteboard::QtPasteboard(QObject* parent) : QtPasteboard(OwnerLookup{}, parent) {}

QtPasteboard::QtPasteboard(OwnerLookup primaryOwner, QObject* parent, Scheduler* scheduler, OwnerLookup clipboardOwner)
    : QObject(parent),
      clipboard_(QGuiApplication::clipboard()),
      primaryOwner_(std::move(primaryOwner)),
      clipboardOwner_(std::move(clipboardOwner)) {
  connect(clipboard_, &QClipboard::dataChanged, this, [this] { ++changeCount_; });
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    reader_ = std::make_unique<X11SelectionReader>(scheduler);
    if (!reader_->isConnected()) reader_.reset();
  }
}

QtPasteboard::~QtPasteboard() = default;

std::optional<QString> QtPasteboard::string() { return textOf(clipboard_->mimeData(QClipboard::Clipboard)); }

std::optional<QString> QtPasteboard::primaryString() {
  if (!clipboard_->supportsSelection()) return std::nullopt;
  return textOf(clipboard_->mimeData(QClipboard::Selection));
}

void QtPasteboard::setPrimaryString(const QString& text) {
  if (clipboard_->supportsSelection()) clipboard_->setText(text, QClipboard::Selection);
}

std::optional<int64_t> QtPasteboard::primaryOwnerProcess() {
  if (!primaryOwner_) return std::nullopt;
  return primaryOwner_();
}

std::optional<int64_t> QtPasteboard::clipboardOwnerProcess() {
  if (!clipboardOwner_) return std::nullopt;
  return clipboardOwner_();
}

void QtPasteboard::clearContents() {
  clipboard_->clear(QClipboard::Clipboard);
  ++changeCount_;
}

void QtPasteboard::setString(const QString& text) {
  clipboard_->setText(text, QClipboard::Clipboard);
  ++changeCount_;
}

Pasteboard::Contents QtPasteboard::contents() {
  if (reader_ && !clipboard_->ownsClipboard()) {
    const X11SelectionReader::Outcome read =
        reader_->read("CLIPBOARD", {kSaveFormatTimeout, kSaveTimeout, kSaveMaxBytes});
    for (const X11SelectionReader::LeftOut& left : read.leftOut)
      logLine(QStringLiteral("[ZQ-Mac][Clipboard] save left out format=%1 reason=%2").arg(left.mimeType, left.reason));
    return read.contents;
  }
  Contents saved;
  const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
  if (!data) return saved;
  const QStringList formats = data->formats();
  for (const QString& format : formats) {
    if (isDerivedFormat(format)) continue;
    saved.formats.append({format, data->data(format)});
  }
  return saved;
}

void QtPasteboard::setContents(const Contents& contents) {
  if (contents.isEmpty()) {
    clearContents();
    return;
  }
  auto* data = new QMimeData();
  for (const auto& format : contents.formats) data->setData(format.mimeType, format.data);
  clipboard_->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
  ++changeCount_;
}

}  // namespace zq::platform
