// The readers render SVG text with Qt's font database, which needs a GUI application.
#include <QGuiApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Qt's image handlers explain every broken fixture on stderr.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.warning=false"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
