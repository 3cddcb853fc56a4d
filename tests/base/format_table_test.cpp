/*
 * Checks the format table against the format enumerators. GetFormatExt gives each of the ten
 * listed formats its extension and gives empty text for any other value. Each table row sits at
 * the index of its format, with a distinct name and a matching option page, and only PDF, TIFF and
 * GIF rows carry a one-document extension. The PDF page-size list must start the profile panel and
 * the job record on the same A4 size. IsInputExtension accepts exactly the forty-eight extensions
 * of kInputExtensions, in any letter case, and judges only the last path component.
 */
#include "base/format_table.h"

#include <gtest/gtest.h>

#include <QSet>

namespace lumora {
namespace {

// Uses the explicit size of the view, so table strings need not be null-terminated; the table text
// is read as Latin-1.
QString Text(std::string_view S) {
  return QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size()));
}

// The values -1, 10 and 255 lie outside the listed formats and must give empty text. Only TIFF's
// extension differs from its format name: it is "tif".
TEST(EngineFormatTable, GetFormatExtForEveryFormatAndOutside) {
  const struct {
    int Format;
    const char* Ext;
  } Cases[] = {
      {ifJpg, "jpg"},  {ifBmp, "bmp"}, {ifPng, "png"}, {ifPdf, "pdf"}, {ifTga, "tga"},
      {ifTiff, "tif"}, {ifGif, "gif"}, {ifPsd, "psd"}, {ifPcx, "pcx"}, {ifIco, "ico"},
      {-1, ""},        {10, ""},       {255, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Format);
    // GetFormatExt returns the extension without a dot; the one-document extension below adds one.
    EXPECT_EQ(GetFormatExt(C.Format), QString::fromLatin1(C.Ext));
  }
}

// Each row must sit at the index of its own format, so a lookup by position and a lookup by format
// find the same row.
TEST(EngineFormatTable, RowsAreIndexedByFormatAndOnlyDocumentFormatsHaveAOneDocExt) {
  for (std::size_t I = 0; I < kFormatTable.size(); ++I) {
    const TFormatTableEntry& E = kFormatTable[I];
    SCOPED_TRACE(Text(E.Name).toStdString());
    EXPECT_EQ(static_cast<std::size_t>(E.Format), I);
    // Buttons and menu items are found by name, so the names must be distinct.
    for (std::size_t J = 0; J < I; ++J)
      EXPECT_NE(kFormatTable[J].Name, E.Name);
    // The option page is "pg_" plus the row name, except that the row "Jpeg" maps to "pg_Jpg".
    EXPECT_EQ(Text(E.OptionPage), "pg_" + Text(E.Name == "Jpeg" ? "Jpg" : E.Name));

    // For PDF the expected one-document extension is "." + "pdf" = ".pdf". Every other row must
    // hold empty text.
    const bool OneDoc = E.Format == ifPdf || E.Format == ifTiff || E.Format == ifGif;
    EXPECT_EQ(Text(E.OneDocExt), OneDoc ? "." + GetFormatExt(E.Format) : QString());
  }
}

TEST(EngineFormatTable, PdfPanelStartsOnA4AndTheJobRecordAgrees) {
  // The profile's default PageSizeIndex selects the panel's starting row. A default job record
  // must carry that row's width and height, so a job built without opening the panel matches what
  // the panel shows.
  const TPdfPageSize& Start = kPdfPageSizes[TPdfProfileFormatInfo{}.PageSizeIndex];
  EXPECT_EQ(Text(Start.Caption), "A4 210 x 279 mm");
  EXPECT_EQ(TPdfFormatInfo{}.PageW, Start.Width);
  EXPECT_EQ(TPdfFormatInfo{}.pageH, Start.Height);
}

// The text after the last '/' or '\\' must end in a listed extension, compared without regard to
// case. Longer spellings ("jpeg", "tiff"), a trailing blank and a dot inside a folder name all
// reject.
TEST(EngineFormatTable, InputExtensionFromNameOrPath) {
  const struct {
    const char* Name;
    bool Accepted;
  } Cases[] = {
      {"photo.jpg", true},
      {"PHOTO.JPG", true},
      {"scan.Tif", true},
      {"/home/user/Pictures/a.png", true},
      {"C:\\Pictures\\a.bmp", true},
      {"archive.txt.jpg", true},
      {"photo.jpg.txt", false},
      {"photo.jpeg", false},
      {"scan.tiff", false},
      {"photo.jpe", false},
      {"README", false},
      {"", false},
      {"photo.", false},
      {"photo.jpg ", false},
      {"photojpg", false},
      {"a.b/c", false},
      {"holiday.jpg/notes", false},
      {"C:\\dir.png\\file", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(IsInputExtension(QString::fromUtf8(C.Name)), C.Accepted);
  }
}

// Each extension is tried in lower case and fully upper case, under a path with a folder, so both
// the case folding and the path handling are covered.
TEST(EngineFormatTable, FolderScanTakesExactlyTheFortyEightExtensions) {
  const QStringList Expected = {
      ".tif", ".gif",  ".jpg", ".pcx",   ".bmp",  ".ico",  ".cur", ".png",  ".dcm", ".wmf",
      ".emf", ".tga",  ".pxm", ".wbmp",  ".jp2",  ".j2k",  ".dcx", ".crw",  ".psd", ".iev",
      ".lyr", ".all",  ".wdp", ".avi",   ".mpg",  ".wmv",  ".dpx", ".fits", ".fpx", ".hdf",
      ".mat", ".miff", ".mtv", ".palm",  ".pcl",  ".pict", ".pix", ".pwp",  ".rla", ".sgi",
      ".sun", ".svg",  ".ttf", ".vocar", ".viff", ".xbm",  ".xcf", ".xpm"};
  for (const QString& Ext : Expected) {
    SCOPED_TRACE(Ext.toStdString());
    EXPECT_TRUE(IsInputExtension("/images/file" + Ext));
    EXPECT_TRUE(IsInputExtension("/images/FILE" + Ext.toUpper()));
  }

  // The set comparison catches a missing or extra entry. A duplicate collapses in the set, so the
  // size comparison below catches it.
  QSet<QString> InTable;
  for (std::string_view Ext : kInputExtensions)
    InTable.insert(Text(Ext));
  EXPECT_EQ(InTable, QSet<QString>(Expected.begin(), Expected.end()));
  EXPECT_EQ(static_cast<qsizetype>(kInputExtensions.size()), InTable.size()) << "duplicate entry";
}

}  // namespace
}  // namespace lumora
