// The main window in a program folder and a home of its own for every test; nothing touches the
// real home. Boxes and modal dialogs go to a scripted message service.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "encoders.h"
#include "profilestore/profile_store_loader.h"
#include "qstring_print.h"  // QString in failure messages
#include "scoped_environment.h"
#include "scripted_message_service.h"
#include "shell/main_form.h"
#include "shell/skin.h"

namespace lumora {

inline const QString kTitle = "Lumora Image Converter";
inline const QString kSkinSheet = "QMainWindow { background: #fafafa; }";

// Makes the parent folders first, because opening a file for writing does not create them; a
// failed open ends only this helper, and the test goes on with that failure recorded.
inline void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  File.write(Bytes);
}

class MainFormTest : public ::testing::Test {
 protected:
  // Each XDG variable and HOME gets its own folder under Root/home, named after the variable, so
  // settings written by the window stay inside the temporary folder.
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    for (const char* Var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
      Env.set(Var, Root.filePath(QString("home/") + Var).toUtf8());
    Env.unset("XDG_CONFIG_DIRS");
    PreviousFolder = QDir::currentPath();
    QDir::setCurrent(Root.path());
    // The folders end in a slash because ShipProgramFiles and the window's code append file names
    // straight onto them.
    Paths.DataFolder = Root.filePath("program/data") + "/";
    Paths.SkinFolder = Root.filePath("program/skin") + "/";
    Paths.ProfileLibraryPaths = ProfileStoreLibraryPaths();
  }
  // The application-wide style sheet is cleared so a skin applied in one test does not carry into
  // the next.
  void TearDown() override {
    QDir::setCurrent(PreviousFolder);
    qApp->setStyleSheet(QString());
  }

  void ShipProgramFiles() {
    WriteFile(Paths.DataFolder + "const.dat",
              "[Settings]\nAppName=Lumora Image Converter\nVersionInfo=1.2\n"
              "AppHelpURL=https://help.example/\nAppPublisherURL=https://home.example/\n"
              "AppFeedbackURL=https://feedback.example/\n");
    WriteFile(Paths.DataFolder + "filter.xml",
              "<Filters><Filter Name=\"JPEG\"><Extension Value=\"*.jpg;*.jpeg\"/></Filter>"
              "</Filters>");
    // The skin holds kSkinSheet, so a test can compare the sheet it finds applied against that
    // constant.
    WriteFile(Paths.SkinFolder + "Zozavez.skn", PackSkin(kSkinSheet));
  }

  // Mirrors SetUp's layout: XdgPath("XDG_CONFIG_HOME", "a.ini") gives
  // Root/home/XDG_CONFIG_HOME/a.ini.
  QString XdgPath(const char* Var, const QString& Rest) const {
    return Root.filePath(QString("home/") + Var + "/" + Rest);
  }

  QTemporaryDir Root;
  test::ScopedEnvironment Env;
  test::ScriptedMessageService Messages;
  // Declared after Messages, so it is built from an existing Messages and destroyed before it.
  TScopedMessageService Installed{Messages};
  TShellPaths Paths;
  QString PreviousFolder;
};

// The window already started with its program files, the start-up boxes forgotten.
class StartedMainFormTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    ShipProgramFiles();
    Form = std::make_unique<TMainForm>(Paths);
    // The start-up messages are cleared so each test sees only the messages its own steps cause.
    Messages.Messages.clear();
  }
  void TearDown() override {
    // The window goes first, while the current folder is still Root and the style sheet is still
    // set.
    Form.reset();
    MainFormTest::TearDown();
  }
  // A small JPEG under Root/pictures.
  QString Picture(const QString& Name, int Width = 40, int Height = 30) {
    const QString Path = Root.filePath("pictures/" + Name);
    // Subfolders in Name, as in "folder/deeper/x.jpg", are created by WriteFile.
    WriteFile(Path, testing::encodeJpeg(testing::quadrants(Width, Height)));
    return Path;
  }

  std::unique_ptr<TMainForm> Form;
};

}  // namespace lumora
