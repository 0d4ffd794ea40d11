// A small Qt 6 text editor for integration tests: a single-line and a multi-line field.
//   zq_test_qt_editor [--single TEXT] [--multi TEXT] [--focus single|multi] [--select START,LENGTH]
//                     [--refuse TEXT] [--password-row label-first|label-after] [--key-log]
//                     [--shortcuts-by-physical-key] [--caret-apart] [--selection-unreported]
// The selection is in UTF-16 units and applies to the focused field. Prints "ready" once shown.
// With --refuse, the single-line field takes back every change that brings in TEXT.
// With --password-row, a focusable frame holding a "Password:" label and a password field (the
// label before or after it) comes first and has the focus instead.
// With --key-log, every key press that reaches the window is printed ("key NAME MODIFIERS").
// With --shortcuts-by-physical-key, Ctrl+A, Ctrl+C and Ctrl+V count only from the keys in those
// letters' places on the keyboard, as browsers take their shortcuts whatever layout is active:
// the same chord from any other key code is ignored.
// With --caret-apart, the multi-line field is a rich-text field whose accessibility reports its
// selection a character late and its caret where it is (CaretApartField.h). With
// --selection-unreported, that rich field reports neither a selection nor a caret.
#include <QApplication>
#include <QCommandLineParser>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "CaretApartField.h"

namespace {

// Prints the key presses the application receives, before any widget acts on them.
class KeyLog final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Each press comes to the top-level QWindow once, before it is handed to the focus widget.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      QStringList modifiers;
      if (key->modifiers() & Qt::ShiftModifier) modifiers << QStringLiteral("shift");
      if (key->modifiers() & Qt::ControlModifier) modifiers << QStringLiteral("control");
      const QString name = QKeySequence(key->key()).toString();
      std::printf("key %s %s\n", qPrintable(name), modifiers.isEmpty() ? "-" : qPrintable(modifiers.join('+')));
      std::fflush(stdout);
    }
    return false;
  }
};

// Takes Ctrl+A, Ctrl+C and Ctrl+V only from the keys where those letters sit (X key codes of the
// evdev keymap, the same in every layout the tests use) and drops them from any other key code.
class PhysicalKeyShortcuts final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    quint32 physical = 0;
    switch (key->key()) {
      case Qt::Key_A:
        physical = kKeyA;
        break;
      case Qt::Key_C:
        physical = kKeyC;
        break;
      case Qt::Key_V:
        physical = kKeyV;
        break;
      default:
        return false;
    }
    return key->nativeScanCode() != physical;
  }

 private:
  static constexpr quint32 kKeyA = 38;
  static constexpr quint32 kKeyC = 54;
  static constexpr quint32 kKeyV = 55;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("ZqTestQtEditor"));
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"single", "single-line text", "text"});
  parser.addOption({"multi", "multi-line text", "text"});
  parser.addOption({"focus", "field with the focus", "field", "single"});
  parser.addOption({"select", "selection START,LENGTH in UTF-16 units", "range"});
  parser.addOption({"refuse", "text the single-line field refuses", "text"});
  parser.addOption({"password-row", "a focused row with a password field, label-first or label-after", "order"});
  parser.addOption({"key-log", "print every key press"});
  parser.addOption({"shortcuts-by-physical-key", "copy, paste and select all only from their own keys"});
  parser.addOption({"caret-apart", "a rich multi-line field that reports its selection a character late"});
  parser.addOption({"selection-unreported", "a rich multi-line field that reports no selection and no caret"});
  parser.process(app);
  const bool unreported = parser.isSet("selection-unreported");
  const bool rich = parser.isSet("caret-apart") || unreported;
  if (rich) {
    installCaretApartAccessibility(unreported ? CaretApartMode::selectionUnreported : CaretApartMode::selectionLate);
  }
  KeyLog keyLog;
  if (parser.isSet("key-log")) app.installEventFilter(&keyLog);
  PhysicalKeyShortcuts physicalKeyShortcuts;
  if (parser.isSet("shortcuts-by-physical-key")) app.installEventFilter(&physicalKeyShortcuts);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Qt test editor"));
  auto* layout = new QVBoxLayout(&window);
  auto* single = new QLineEdit(parser.value("single"));
  single->setAccessibleName(QStringLiteral("single"));
  QWidget* multi = nullptr;
  // Both kinds of multi-line field take the selection through a text cursor.
  std::function<void(const QTextCursor&)> setMultiCursor;
  std::function<QTextCursor()> multiCursor;
  if (rich) {
    auto* richField = new CaretApartField;
    richField->setPlainText(parser.value("multi"));
    setMultiCursor = [richField](const QTextCursor& c) { richField->setTextCursor(c); };
    multiCursor = [richField] { return richField->textCursor(); };
    multi = richField;
  } else {
    auto* plain = new QPlainTextEdit(parser.value("multi"));
    setMultiCursor = [plain](const QTextCursor& c) { plain->setTextCursor(c); };
    multiCursor = [plain] { return plain->textCursor(); };
    multi = plain;
  }
  multi->setAccessibleName(QStringLiteral("multi"));
  const QString refused = parser.value("refuse");
  if (!refused.isEmpty()) {
    auto* accepted = new QString(single->text());
    QObject::connect(single, &QLineEdit::textChanged, single, [single, refused, accepted](const QString& text) {
      if (!text.contains(refused)) {
        *accepted = text;
        return;
      }
      const QSignalBlocker blocker(single);
      single->setText(*accepted);
    });
  }
  QFrame* row = nullptr;
  if (parser.isSet("password-row")) {
    row = new QFrame;
    row->setAccessibleName(QStringLiteral("row"));
    row->setFocusPolicy(Qt::StrongFocus);
    row->setFrameShape(QFrame::StyledPanel);
    auto* rowLayout = new QHBoxLayout(row);
    auto* label = new QLabel(QStringLiteral("Password:"));
    auto* password = new QLineEdit(QStringLiteral("hunter2"));
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("password"));
    const bool labelFirst = parser.value("password-row") != QLatin1String("label-after");
    if (labelFirst) rowLayout->addWidget(label);
    rowLayout->addWidget(password);
    if (!labelFirst) rowLayout->addWidget(label);
    layout->addWidget(row);
  }
  layout->addWidget(single);
  layout->addWidget(multi);
  window.resize(480, 240);
  window.show();

  const bool focusMulti = parser.value("focus") == QLatin1String("multi");
  QWidget* focused = row ? static_cast<QWidget*>(row) : focusMulti ? static_cast<QWidget*>(multi) : single;
  focused->setFocus();
  const QStringList select = parser.value("select").split(',');
  if (select.size() == 2) {
    const int start = select[0].toInt();
    const int length = select[1].toInt();
    if (focusMulti) {
      QTextCursor cursor = multiCursor();
      cursor.setPosition(start);
      cursor.setPosition(start + length, QTextCursor::KeepAnchor);
      setMultiCursor(cursor);
    } else {
      single->setSelection(start, length);
    }
  }
  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}
