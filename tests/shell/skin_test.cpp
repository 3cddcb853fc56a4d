// Skin files: which extensions load, compressed and plain forms, and files that are not skins.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "shell/skin.h"

namespace lumora {
namespace {

const QString kSheet = "QWidget { color: #123456; }";

QString Write(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
  QFile File(Dir.filePath(Name));
  EXPECT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
  return File.fileName();
}

TEST(Skin, LoadsByExtensionWithoutCase) {
  QTemporaryDir Dir;
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool Loads;
  };
  const Case Cases[] = {
      {"a.skn", PackSkin(kSheet), true},
      {"b.SKN", PackSkin(kSheet), true},
      {"c.ini", kSheet.toUtf8(), true},
      {"d.Ini", kSheet.toUtf8(), true},
      {"e.qss", kSheet.toUtf8(), false},  // neither extension
      {"f.skn", kSheet.toUtf8(), false},  // plain text is not a compressed skin
      {"g.skn",
       QByteArray("\x7f\xff\xff\xff"
                  "abc",
                  7),
       false},  // lying length prefix
  };
  for (const Case& C : Cases) {
    const std::optional<QString> Sheet = LoadSkinStyleSheet(Write(Dir, C.Name, C.Bytes));
    EXPECT_EQ(Sheet.has_value(), C.Loads) << C.Name;
    if (C.Loads && Sheet) {
      EXPECT_EQ(*Sheet, kSheet) << C.Name;
    }
  }
  EXPECT_FALSE(LoadSkinStyleSheet(""));
  EXPECT_FALSE(LoadSkinStyleSheet(Dir.filePath("missing.skn")));
}

TEST(Skin, ApplySkinLeavesTheWindowAloneWhenTheSkinCannotLoad) {
  QTemporaryDir Dir;
  QWidget Window;
  Window.setStyleSheet("QWidget { color: red; }");
  EXPECT_FALSE(ApplySkin(Window, Dir.filePath("missing.skn")));
  EXPECT_EQ(Window.styleSheet(), "QWidget { color: red; }");
  EXPECT_TRUE(ApplySkin(Window, Write(Dir, "ok.skn", PackSkin(kSheet))));
  EXPECT_EQ(Window.styleSheet(), kSheet);
}

// Rich-text anchors cannot be coloured by a sheet; the program-wide skin gives them the colour it
// gives labels marked link="true" (the style's own when it gives none), and a window skinned again
// with the same skin, as every dialog is, keeps it.
TEST(Skin, RichTextLinksTakeTheSkinsLinkLabelColour) {
  QTemporaryDir Dir;
  const QColor StyleLink = QApplication::style()->standardPalette().color(QPalette::Link);
  struct Case {
    const char* Name;
    QString Sheet;
    QColor Link;
  };
  const Case Cases[] = {
      {"with-link.skn", "QLabel { color: #101010; } QLabel[link=\"true\"] { color: #2b6cb0; }",
       QColor("#2b6cb0")},
      {"without-link.skn", "QLabel { color: #101010; }", StyleLink},
  };
  for (const Case& C : Cases) {
    const QString File = Write(Dir, C.Name, PackSkin(C.Sheet));
    ASSERT_TRUE(ApplyApplicationSkin(File));
    QDialog Dialog;
    auto* Anchor = new QLabel("<a href=\"https://example.org\">Home Page</a>");
    (new QVBoxLayout(&Dialog))->addWidget(Anchor);
    ASSERT_TRUE(ApplySkin(Dialog, File));
    Anchor->ensurePolished();
    EXPECT_EQ(Anchor->palette().color(QPalette::Link), C.Link) << C.Name;
    EXPECT_EQ(Anchor->palette().color(QPalette::WindowText), QColor("#101010")) << C.Name;
  }
  EXPECT_FALSE(ApplyApplicationSkin(""));
  EXPECT_EQ(QApplication::palette().color(QPalette::Link), StyleLink);
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

}  // namespace
}  // namespace lumora
