/*
 * Checks that the app's sources include only their own layer or lower ones, using a fixed table of
 * folders ordered from lowest layer to highest. layerOf maps a repository path to its row in that
 * table, and upwardIncludes scans a file's text for quoted includes whose target sits in a higher
 * row. One test pins these rules on small in-memory cases, one walks the real app and platform
 * trees under ZQ_SOURCE_DIR, and one checks that each immediate folder of app has a row.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace {

// The application's folders in layer order, lowest first; folders on one line share a layer and
// may include each other. Keep in step with app/CMakeLists.txt and the README's layout section.
const QList<QStringList>& layers() {
  // Built once, on the first call; a folder's layer is the index of its row, so platform is 0,
  // review 4 and main 9.
  static const QList<QStringList> table = {
      {"platform"},
      {"backend", "preferences", "diff", "ui", "resources"},
      {"tooltips"},
      {"accessibility", "actionmenu"},
      {"review"},
      {"rewrite"},
      {"onboarding"},
      {"feedback", "activity", "popover", "settings"},
      {"shell"},
      {"main"},
  };
  return table;
}

// The layer of a repository path ("app/review/DiffLinesView.h" → review's), or nothing for paths
// outside app/ and platform/ and for a folder the table does not know yet.
std::optional<int> layerOf(const QString& path) {
  const QStringList parts = path.split('/');
  QString folder;
  // Anything under platform counts as the platform folder, whatever its subfolder. An app path
  // needs at least three parts, so "app/X.h" and any "tests/..." path get no layer.
  if (parts.value(0) == "platform") folder = "platform";
  else if (parts.value(0) == "app" && parts.size() > 2) folder = parts[1];
  else return std::nullopt;
  // Linear search over the rows: "app/diff/A.h" gives folder diff, which is found in row 1.
  for (int i = 0; i < layers().size(); ++i)
    if (layers()[i].contains(folder)) return i;
  return std::nullopt;
}

struct Violation {
  QString file;
  int line = 0;
  QString included;
};

// Every quoted include of `file` that names a path of a higher layer than the file's own.
QList<Violation> upwardIncludes(const QString& file, const QString& text) {
  QList<Violation> found;
  const auto own = layerOf(file);
  // A file with no layer, such as a test, may include anything.
  if (!own) return found;
  // Only quoted includes are matched, with optional spaces before and after the hash;
  // angle-bracket includes are never checked. The pattern is static, so it is compiled once.
  static const QRegularExpression include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const auto match = include.match(lines[i]);
    if (!match.hasMatch()) continue;
    // An include of an unknown folder, or of a path outside app and platform, is not reported; an
    // include of the same layer passes.
    const auto target = layerOf(match.captured(1));
    // Line numbers are 1-based.
    if (target && *target > *own) found.push_back({file, i + 1, match.captured(1)});
  }
  return found;
}

TEST(LayerOrder, RuleTable) {
  struct Row {
    const char* file;
    const char* text;
    int violations;
  };
  // Worked cases: review (4) including rewrite (5) is one violation. actionmenu/submenus takes its
  // layer from actionmenu (3), so its indented include of shell (8) counts. Platform (0) may not
  // include diff (1), and shell including platform runs downwards.
  const Row rows[] = {
      {"app/review/A.h", "#include \"app/ui/StyledButton.h\"", 0},
      {"app/review/A.h", "#include \"app/review/B.h\"", 0},
      {"app/preferences/A.h", "#include \"app/backend/B.h\"", 0},  // same layer
      {"app/review/A.h", "#include \"app/rewrite/OverlayEngine.h\"", 1},
      {"app/actionmenu/submenus/A.cpp", "\n  #include \"app/shell/AppDelegate.h\"", 1},
      {"platform/x11/A.cpp", "#include \"app/diff/DiffEngine.h\"", 1},
      {"app/shell/A.cpp", "#include <QWidget>\n#include \"platform/foundation/LogLine.h\"", 0},
      {"tests/app/review/A.cpp", "#include \"app/shell/AppDelegate.h\"", 0},  // tests may include anything
  };
  for (const auto& row : rows) {
    const auto found = upwardIncludes(row.file, row.text);
    EXPECT_EQ(static_cast<int>(found.size()), row.violations) << row.file << ": " << row.text;
  }
  const auto found = upwardIncludes("app/diff/A.h", "// x\n#include \"app/review/B.h\"");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 2);
}

TEST(LayerOrder, NoIncludeRunsUpwardsInTheTree) {
  // The source root comes from the environment; without it the scan cannot find the tree.
  const QString root = qEnvironmentVariable("ZQ_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty()) << "ZQ_SOURCE_DIR is not set";
  QStringList report;
  int scanned = 0;
  for (const QString top : {"app", "platform"}) {
    QDirIterator it(root + '/' + top, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      // Strips the root and its slash so that layerOf sees "app/..." or "platform/..." paths.
      const QString relative = path.mid(root.size() + 1);
      ++scanned;
      for (const auto& v : upwardIncludes(relative, QString::fromUtf8(file.readAll())))
        report << QStringLiteral("%1:%2 includes %3, a higher layer").arg(v.file).arg(v.line).arg(v.included);
    }
  }
  // A low count means the root points at the wrong place, and an empty report would then prove
  // nothing.
  EXPECT_GT(scanned, 100);
  // All offenders are collected first, so one failure lists every upward include.
  EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();
}

TEST(LayerOrder, EveryAppFolderHasALayer) {
  const QString root = qEnvironmentVariable("ZQ_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty());
  // Only the immediate subfolders of app are listed, not deeper ones.
  QDirIterator it(root + "/app", QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString folder = QFileInfo(it.next()).fileName();
    // The dummy file name makes a three-part path that layerOf can resolve.
    EXPECT_TRUE(layerOf("app/" + folder + "/X.h").has_value()) << "app/" << folder.toStdString()
                                                              << " is missing from the layer table";
  }
}

}  // namespace
