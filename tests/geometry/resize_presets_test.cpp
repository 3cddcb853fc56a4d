/*
 * Tests for loading resize presets from a folder of XML files into TKtResizeManager. The fixture
 * writes files into a temporary folder, then Load calls Init on that folder before
 * LoadResizePreset. Each file holds one preset: a root with a Name attribute and a SizeSettings
 * child holding a BySize or a ByPercent element. Size presets and percent presets go into two
 * lists read by index. The tests check defaults, ordering, which files are read, and how a bad
 * file is reported while the other files still load.
 */
#include "geometry/resize_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace lumora {
namespace {

class ResizePresets : public testing::Test {
 protected:
  // Every test writes into the temporary folder, so a folder that could not be made stops the test
  // at once.
  void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

  void Write(const QString& Name, const QByteArray& Content) {
    const QString Path = Folder.filePath(Name);
    // Creates any subfolder in the name first, since the bad-file cases give each case its own
    // subfolder.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // QFile closes on destruction, so the content is on disk before a later Load reads it.
    File.write(Content);
  }
  // The attributes are pasted raw into the BySize tag, so a test can pass none, several, or
  // malformed values.
  void WriteSize(const QString& File, const QByteArray& Name, const QByteArray& Attributes) {
    Write(File, "<Preset Name=\"" + Name + "\"><SizeSettings><BySize " + Attributes +
                    "/></SizeSettings></Preset>");
  }
  void WritePercent(const QString& File, const QByteArray& Name, int Percent) {
    Write(File, "<Preset Name=\"" + Name + "\"><SizeSettings><ByPercent percent=\"" +
                    QByteArray::number(Percent) + "\"/></SizeSettings></Preset>");
  }

  TKtResizeManager Load() {
    TKtResizeManager Manager;
    EXPECT_TRUE(Manager.Init(Folder.path()));
    Manager.LoadResizePreset();
    return Manager;
  }

  // Reads the names through the index getters, so the list reflects the order the presets were
  // loaded in.
  static QStringList SizeNames(const TKtResizeManager& Manager) {
    QStringList Names;
    for (int I = 0; I < Manager.SizePresetCount(); ++I)
      Names << Manager.GetSizePreset(I)->Name;
    return Names;
  }
  static QStringList PercentNames(const TKtResizeManager& Manager) {
    QStringList Names;
    for (int I = 0; I < Manager.PercentPresetCount(); ++I)
      Names << Manager.GetPercentPreset(I)->Name;
    return Names;
  }

  QTemporaryDir Folder;
};

TEST_F(ResizePresets, BySizeWithoutAttributesTakesTheDefaults) {
  WriteSize("a.xml", "Plain", "");
  const TKtResizeManager Manager = Load();
  ASSERT_EQ(Manager.SizePresetCount(), 1);
  const TResizePreset* Preset = Manager.GetSizePreset(0);
  EXPECT_EQ(Preset->Name, "Plain");
  EXPECT_EQ(Preset->Info->ResizeType, rtBySize);
  const TResizeBySizeInfo* S = Preset->Info->bySize();
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->Width, 1204);
  EXPECT_EQ(S->Height, 768);
  EXPECT_EQ(S->Unit, 0);
  EXPECT_EQ(S->Resolution, 300);
  EXPECT_EQ(S->Rule, 0);
  EXPECT_EQ(S->Mode, 0);
  EXPECT_EQ(S->Filter, 1);
  EXPECT_EQ(S->Background, 0u);
  EXPECT_FALSE(S->Switch);
}

TEST_F(ResizePresets, BySizeReadsEveryAttribute) {
  WriteSize("a.xml", "Print",
            "width=\"100\" height=\"150\" unit=\"2\" resolution=\"150\" rule=\"3\" mode=\"2\" "
            "filter=\"2\" background=\"16711680\" switch=\"true\"");
  const TKtResizeManager Manager = Load();
  ASSERT_EQ(Manager.SizePresetCount(), 1);
  const TResizeBySizeInfo* S = Manager.GetSizePreset(0)->Info->bySize();
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->Width, 100);
  EXPECT_EQ(S->Height, 150);
  EXPECT_EQ(S->Unit, 2);
  EXPECT_EQ(S->Resolution, 150);
  EXPECT_EQ(S->Rule, 3);
  EXPECT_EQ(S->Mode, 2);
  EXPECT_EQ(S->Filter, 2);
  EXPECT_EQ(S->Background, 0x00FF0000u);
  EXPECT_TRUE(S->Switch);
}

// Only the exact lower-case text true sets Switch; True and 1 both read as false. Files load in
// name order, so indices 0, 1 and 2 are a, b and c.
TEST_F(ResizePresets, SwitchNeedsExactlyTrue) {
  WriteSize("a.xml", "Capital", "switch=\"True\"");
  WriteSize("b.xml", "One", "switch=\"1\"");
  WriteSize("c.xml", "Lower", "switch=\"true\"");
  const TKtResizeManager Manager = Load();
  ASSERT_EQ(Manager.SizePresetCount(), 3);
  EXPECT_FALSE(Manager.GetSizePreset(0)->Info->bySize()->Switch);
  EXPECT_FALSE(Manager.GetSizePreset(1)->Info->bySize()->Switch);
  EXPECT_TRUE(Manager.GetSizePreset(2)->Info->bySize()->Switch);
}

TEST_F(ResizePresets, ByPercentDefaultsAndOrder) {
  // The root's tag can be anything, and a ByPercent with no attribute defaults to 100 percent, so
  // this preset sorts last.
  Write("x.xml", "<P Name=\"Default\"><SizeSettings><ByPercent/></SizeSettings></P>");
  WritePercent("a.xml", "Half", 50);
  WritePercent("b.xml", "Quarter", 25);
  WritePercent("c.xml", "Also half", 50);
  const TKtResizeManager Manager = Load();
  // Sorted by percent whatever the file order; equal percentages keep the load order.
  EXPECT_EQ(PercentNames(Manager), QStringList({"Quarter", "Half", "Also half", "Default"}));
  const TResizeByPercentInfo* Default = Manager.GetPercentPreset(3)->Info->byPercent();
  ASSERT_NE(Default, nullptr);
  EXPECT_EQ(Default->Percent, 100);
  EXPECT_EQ(Default->Filter, 1);
  EXPECT_EQ(Manager.GetPercentPreset(3)->Info->ResizeType, rtByPercent);
  EXPECT_EQ(Manager.SizePresetCount(), 0);
}

// C.xml can land after b.xml only if the order ignores case, because a plain byte order puts the
// capital C before a and b.
TEST_F(ResizePresets, SizePresetsLoadInFileNameOrder) {
  WriteSize("b.xml", "Second", "");
  WriteSize("C.xml", "Third", "");
  WriteSize("a.xml", "First", "");
  EXPECT_EQ(SizeNames(Load()), QStringList({"First", "Second", "Third"}));
}

TEST_F(ResizePresets, ReadsOnlyXmlFilesDirectlyInTheFolder) {
  WriteSize("upper.XML", "Upper", "");
  WriteSize("mixed.Xml", "Mixed", "");
  WriteSize("notes.txt", "Text", "");
  WriteSize("backup.xml.bak", "Backup", "");
  WriteSize("sub/inner.xml", "Inner", "");
  WriteSize(".hidden.xml", "Hidden", "");
  QDir(Folder.path()).mkdir("folder.xml");
  const TKtResizeManager Manager = Load();
  // The extension check ignores case, a leading dot does not hide a file, and only files directly
  // in the folder are read. A folder named folder.xml is neither read nor reported.
  EXPECT_EQ(SizeNames(Manager), QStringList({"Hidden", "Mixed", "Upper"}));
  EXPECT_TRUE(Manager.LoadErrors().isEmpty()) << Manager.LoadErrors().join('\n').toStdString();
}

// Name needs its capital N, and SizeSettings must match its case and be a direct child of the
// root, with BySize or ByPercent a direct child of it. A file that misses any of these is skipped
// without an error.
TEST_F(ResizePresets, SkipsWhatTheFormatDoesNotDescribe) {
  struct {
    const char* File;
    const char* Content;
  } const Cases[] = {
      {"no-name.xml", "<Preset><SizeSettings><BySize/></SizeSettings></Preset>"},
      {"lower-name.xml", "<Preset name=\"x\"><SizeSettings><BySize/></SizeSettings></Preset>"},
      {"not-size-settings.xml",
       "<Preset Name=\"x\"><sizesettings><BySize/></sizesettings></Preset>"},
      {"direct-child.xml", "<Preset Name=\"x\"><BySize/></Preset>"},
      {"too-deep.xml",
       "<Preset Name=\"x\"><SizeSettings><Group><BySize/></Group></SizeSettings></Preset>"},
      {"other-child.xml", "<Preset Name=\"x\"><SizeSettings><ByArea/></SizeSettings></Preset>"},
      {"nothing.xml", "<Preset Name=\"x\"/>"},
  };
  for (const auto& C : Cases)
    Write(C.File, C.Content);
  // The root's tag is free and other children are ignored.
  Write("z.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AnyRoot Name=\"Kept\"><Note/>"
        "<SizeSettings><Comment/><BySize width=\"800\"/></SizeSettings></AnyRoot>");
  const TKtResizeManager Manager = Load();
  EXPECT_EQ(SizeNames(Manager), QStringList({"Kept"}));
  EXPECT_EQ(Manager.GetSizePreset(0)->Info->bySize()->Width, 800);
  EXPECT_EQ(Manager.PercentPresetCount(), 0);
  EXPECT_TRUE(Manager.LoadErrors().isEmpty()) << Manager.LoadErrors().join('\n').toStdString();
}

TEST_F(ResizePresets, ABadFileIsReportedAndSkipped) {
  struct {
    const char* Name;
    QByteArray Content;
  } const Cases[] = {
      {"not well-formed", "<Preset Name=\"Bad\"><SizeSettings><BySize/></SizeSettings>"},
      {"text in a number",
       "<P Name=\"Bad\"><SizeSettings><BySize width=\"8o0\"/></SizeSettings></P>"},
      {"decimal number",
       "<P Name=\"Bad\"><SizeSettings><ByPercent percent=\"12.5\"/></SizeSettings></P>"},
      {"empty number", "<P Name=\"Bad\"><SizeSettings><BySize filter=\"\"/></SizeSettings></P>"},
      {"empty file", ""},
      {"two roots", "<P Name=\"Bad\"><SizeSettings><BySize/></SizeSettings></P><P/>"},
  };
  // Each case gets its own subfolder with good files before and after the bad b.xml, so the checks
  // show that loading carries on past it.
  int Index = 0;
  for (const auto& C : Cases) {
    const QString Own = QStringLiteral("case%1/").arg(Index++);
    WriteSize(Own + "a.xml", "Before", "");
    Write(Own + "b.xml", C.Content);
    WriteSize(Own + "c.xml", "After", "");
    WritePercent(Own + "d.xml", "Percent after", 10);
    TKtResizeManager Manager;
    ASSERT_TRUE(Manager.Init(Folder.filePath(Own)));
    // LoadResizePreset returns false when any file failed, yet the other presets still reach both
    // lists.
    EXPECT_FALSE(Manager.LoadResizePreset()) << C.Name;
    EXPECT_EQ(SizeNames(Manager), QStringList({"Before", "After"})) << C.Name;
    EXPECT_EQ(PercentNames(Manager), QStringList({"Percent after"})) << C.Name;
    // There is exactly one error, and it names the failing file.
    ASSERT_EQ(Manager.LoadErrors().size(), 1) << C.Name;
    EXPECT_TRUE(Manager.LoadErrors()[0].contains("b.xml")) << C.Name;
  }
}

TEST_F(ResizePresets, ReloadingReplacesThePresets) {
  WriteSize("a.xml", "Only", "");
  TKtResizeManager Manager = Load();
  // A second load on the same manager still gives one preset, so the lists are replaced rather
  // than added to.
  EXPECT_TRUE(Manager.LoadResizePreset());
  EXPECT_EQ(SizeNames(Manager), QStringList({"Only"}));
}

TEST_F(ResizePresets, IndexOutsideTheListGivesNothing) {
  WriteSize("a.xml", "Only", "");
  WritePercent("b.xml", "Half", 50);
  const TKtResizeManager Manager = Load();
  EXPECT_NE(Manager.GetSizePreset(0), nullptr);
  EXPECT_NE(Manager.GetPercentPreset(0), nullptr);
  // Negative and past-the-end indices both give nullptr, in both lists.
  for (int Index : {-1, 1, 1000}) {
    EXPECT_EQ(Manager.GetSizePreset(Index), nullptr) << Index;
    EXPECT_EQ(Manager.GetPercentPreset(Index), nullptr) << Index;
  }
}

TEST_F(ResizePresets, InitCreatesTheFolderOrLoadsNothing) {
  TKtResizeManager Manager;
  const QString Nested = Folder.filePath("profile/preset");
  // Init makes every missing folder level and stores the path with a trailing slash.
  EXPECT_TRUE(Manager.Init(Nested));
  EXPECT_TRUE(QFileInfo(Nested).isDir());
  EXPECT_TRUE(Manager.PresetPath().endsWith('/'));

  // A regular file where a folder level should be: the folder cannot be made.
  Write("blocker", "x");
  // A plain file on the path makes Init fail and leaves the path empty; loading then returns true
  // with both lists empty.
  TKtResizeManager Blocked;
  EXPECT_FALSE(Blocked.Init(Folder.filePath("blocker/preset")));
  EXPECT_TRUE(Blocked.PresetPath().isEmpty());
  EXPECT_TRUE(Blocked.LoadResizePreset());
  EXPECT_EQ(Blocked.SizePresetCount(), 0);
  EXPECT_EQ(Blocked.PercentPresetCount(), 0);
}

}  // namespace
}  // namespace lumora
