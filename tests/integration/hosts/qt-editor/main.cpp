// A small Qt 6 text editor for integration tests: a single-line and a multi-line field.
//   zq_test_qt_editor [--single TEXT] [--multi TEXT] [--focus single|multi] [--select START,LENGTH]
//                     [--refuse TEXT]
// The selection is in UTF-16 units and applies to the focused field. Prints "ready" once shown.
// With --refuse, the single-line field takes back every change that brings in TEXT.
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("ZqTestQtEditor"));
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"single", "single-line text", "text"});
  parser.addOption({"multi", "multi-line text", "text"});
  parser.addOption({"focus", "field with the focus", "field", "single"});
  parser.addOption({"select", "selection START,LENGTH in UTF-16 units", "range"});
  parser.addOption({"refuse", "text the single-line field refuses", "text"});
  parser.process(app);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Qt test editor"));
  auto* layout = new QVBoxLayout(&window);
  auto* single = new QLineEdit(parser.value("single"));
  single->setAccessibleName(QStringLiteral("single"));
  auto* multi = new QPlainTextEdit(parser.value("multi"));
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
  layout->addWidget(single);
  layout->addWidget(multi);
  window.resize(480, 240);
  window.show();

  const bool focusMulti = parser.value("focus") == QLatin1String("multi");
  QWidget* focused = focusMulti ? static_cast<QWidget*>(multi) : single;
  focused->setFocus();
  const QStringList select = parser.value("select").split(',');
  if (select.size() == 2) {
    const int start = select[0].toInt();
    const int length = select[1].toInt();
    if (focusMulti) {
      QTextCursor cursor = multi->textCursor();
      cursor.setPosition(start);
      cursor.setPosition(start + length, QTextCursor::KeepAnchor);
      multi->setTextCursor(cursor);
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
