/*
 * Extends the capture fixture with the write side: a RecordingHighlighter, a WriteGuard over the
 * fixture's service, keyboard and pasteboard with that highlighter, and a TextWriter driven by the
 * guard. install brings an editor to front, installs a host, puts the person's two-entry clipboard
 * up and picks the key chords that match the host profile. keyTimeline and keyNames turn the fake
 * keyboard's posted events into short names so tests can compare key sequences.
 */
#pragma once

#include "app/accessibility/RecordingHighlighter.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WriteGuard.h"
#include "tests/app/accessibility/CaptureFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq::testsupport {

// The write paths over the capture fixture's fake host, keyboard and clipboard, with highlights
// recorded.
class WriteFixture : public CaptureFixture {
 protected:
  using Profile = platform::testing::FakeAxTree::HostProfile;
  using Key = platform::KeyboardSynth::Key;
  using Flag = platform::KeyboardSynth::Flag;

  // "A", an emoji of two UTF-16 units and a space put "bcd" at offset 4, hence kBcd {4,3}.
  static inline const QString kPersonText = QStringLiteral("A\U0001F600 bcd efg");
  static constexpr ax::Range kBcd{4, 3};
  // "B", emoji (2), space, "ç" and "d" make 6 UTF-16 units, so after the splice the rewrite spans
  // kRewriteRange {4,6}, with its end at 10.
  static inline const QString kRewrite = QStringLiteral("B\U0001F600 \u00e7d");
  static inline const QString kWritten = QStringLiteral("A\U0001F600 B\U0001F600 \u00e7d efg");
  static constexpr ax::Range kRewriteRange{4, 6};

  // The person's clipboard: an image beside a text.
  static platform::Pasteboard::Contents personsClipboard() {
    // An image beside the text lets tests prove the whole clipboard comes back, not just its
    // string.
    return {{{QStringLiteral("image/png"), QByteArray("\x89PNG-bytes", 10)},
             {platform::testing::FakePasteboard::kPlainText, QByteArrayLiteral("my own words")}}};
  }

  platform::testing::FakeAxTree::Host install(Profile profile, const QString& text = kPersonText,
                                              ax::Range selection = kBcd) {
    front(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    auto host = tree.installHost(profile, text, selection, kPid);
    pasteboard.setContents(personsClipboard());
    // Terminals get the terminal chord set. Every other profile gets the editor set.
    keys.setFrontChords(profile == Profile::Terminal ? platform::KeyboardSynth::FrontChords::terminal
                                                     : platform::KeyboardSynth::FrontChords::editor);
    // Resets the copy delay on every install, so a delay set for one case does not carry into the
    // next.
    keys.setCopyDelay(std::nullopt);
    return host;
  }

  // Key-down events as "name@ms" (typed text as "type").
  QStringList keyTimeline() const {
    QStringList out;
    for (const auto& p : keys.posted()) {
      // Key-ups are dropped, so each press is counted once.
      if (!p.event.keyDown) continue;
      QString name;
      // The name comes from the key code alone, with modifier flags ignored: any V key-down shows
      // as "Ctrl+V".
      if (!p.event.text.isEmpty())
        name = QStringLiteral("type");
      else if (p.event.keyCode == Key::Delete)
        name = QStringLiteral("Backspace");
      else if (p.event.keyCode == Key::V)
        name = QStringLiteral("Ctrl+V");
      else if (p.event.keyCode == Key::C)
        name = QStringLiteral("Ctrl+C");
      else if (p.event.keyCode == Key::LeftArrow)
        name = QStringLiteral("Shift+Left");
      else if (p.event.keyCode == Key::RightArrow)
        name = QStringLiteral("Right");
      else
        name = QString::number(p.event.keyCode);
      // Times are truncated to whole milliseconds by duration_cast.
      out << name + QStringLiteral("@%1").arg(std::chrono::duration_cast<std::chrono::milliseconds>(p.at).count());
    }
    return out;
  }
  QStringList keyNames() const {
    QStringList out;
    // Drops the "@ms" part, keeping only the key name.
    for (const QString& k : keyTimeline()) out << k.section(QLatin1Char('@'), 0, 0);
    return out;
  }

  // Declaration order matters: the guard takes the highlighter and the writer takes the guard, so
  // each must be built after what it uses.
  RecordingHighlighter highlighter;
  WriteGuard guard{service, keyboard, pasteboard, highlighter};
  TextWriter writer{guard};
};

}  // namespace zq::testsupport
