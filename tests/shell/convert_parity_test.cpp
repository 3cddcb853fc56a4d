// The same settings through the main window's convert command and through lumora-cli write the
// same files, byte for byte: both hand their settings to one conversion session.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

#include "case_name.h"
#include "main_form_fixture.h"
#include "shell/image_list_panel.h"

namespace lumora {
namespace {

using TWindowSteps = std::function<void(TMainForm&)>;

// One parity case: a name for the test, the steps that set the window's controls, and the
// command-line arguments that should give the same output. Only the arguments after `-q -o
// <folder>` and before the source pictures belong here.
struct TParityCase {
  const char* Name;
  TWindowSteps Window;
  QStringList Cli;
};
LUMORA_PRINT_CASE(TParityCase)

template <typename T>
T* Control(TMainForm& Form, const char* Name) {
  // Looks a control up by object name anywhere under the form. A missing control is recorded as a
  // test failure that names it, and the lookup result is returned either way.
  T* Found = Form.findChild<T*>(Name);
  EXPECT_NE(Found, nullptr) << Name;
  return Found;
}

// Clicks a button by object name. Clicking, rather than setting state directly, lets the form
// react as it would to a user.
void Press(TMainForm& Form, const char* Button) {
  Control<QAbstractButton>(Form, Button)->click();
}
// Checks the box by default; pass false to uncheck it, as the TIFF Exif and icon-size cases do.
void Check(TMainForm& Form, const char* Box, bool On = true) {
  Control<QCheckBox>(Form, Box)->setChecked(On);
}
// Selects a row by index. The index is paired with the command-line word of the same case, so the
// list order must match that pairing.
void Pick(TMainForm& Form, const char* List, int Row) {
  Control<QComboBox>(Form, List)->setCurrentIndex(Row);
}
// Sets the slider value. This fires the slider's change signal just as a drag would.
void Slide(TMainForm& Form, const char* Slider, int Value) {
  Control<QSlider>(Form, Slider)->setValue(Value);
}
// Replaces the edit's whole text with the given string.
void Type(TMainForm& Form, const char* Edit, const QString& Text) {
  Control<QLineEdit>(Form, Edit)->setText(Text);
}

// A PDF names the moment it was written, and its identifier is made from that: all two runs may
// differ in.
QByteArray WithoutCreationTime(QByteArray Bytes) {
  // Matches a 14-digit timestamp followed by Z inside the date entry. Each match is replaced by
  // empty parentheses, so two runs written at different moments compare equal. The pattern is
  // static, so it is built once for all calls.
  static const QRegularExpression Date(QStringLiteral("/CreationDate \\(D:[0-9]{14}Z\\)"));
  // Matches the pair of 32-hex-digit identifiers and empties the brackets.
  static const QRegularExpression Id(QStringLiteral("/ID \\[<[0-9A-F]{32}> <[0-9A-F]{32}>\\]"));
  // The Latin-1 round trip maps each of the 256 byte values to itself. Binary image data therefore
  // passes through unchanged, and a non-PDF file with no matches comes back byte for byte.
  return QString::fromLatin1(Bytes)
      .replace(Date, QStringLiteral("/CreationDate ()"))
      .replace(Id, QStringLiteral("/ID []"))
      .toLatin1();
}

// Fixture shared by all parity cases. It builds the source pictures and reads back the two output
// folders, `window` and `cli`, which sit under the fixture's root directory.
class ConvertParity : public StartedMainFormTest,
                      public ::testing::WithParamInterface<TParityCase> {
 protected:
  // Two source pictures with their two size numbers swapped. This gives each case a landscape-like
  // and a portrait-like input.
  QStringList Sources() { return {Picture("a.jpg", 40, 30), Picture("b.jpg", 30, 40)}; }
  QString Folder(const char* Name) const { return Root.filePath(Name); }
  // File names in the folder, hidden files included and sorted by name. The window and
  // command-line lists can then be compared as whole lists, order and all.
  QStringList Files(const char* Name) const {
    return QDir(Folder(Name)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // Reads one output file and strips its creation time before comparing. A file that cannot be
  // opened is reported by name, and its bytes read as empty.
  QByteArray Bytes(const char* Name, const QString& File) const {
    QFile F(Folder(Name) + "/" + File);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << F.fileName().toStdString();
    return WithoutCreationTime(F.readAll());
  }
};

// Runs one case twice: first through the window's convert command into `window`, then through the
// command-line tool into `cli`. The file names must match, and so must the contents of each file.
TEST_P(ConvertParity, WindowAndCommandLineWriteTheSameFiles) {
  const TParityCase& C = GetParam();
  const QStringList Pictures = Sources();
  // Only the window folder is created here. The command-line run is left to make `cli` itself
  // through its `-o` argument.
  QDir().mkpath(Folder("window"));
  Messages.OnDialog = [](QDialog&) { return 0; };  // the completion dialog, closed

  // The pictures are added before the case's steps run. Steps such as output names or renaming
  // then apply to a list that already holds them.
  Form->ImageListPanel()->AddDroppedPaths(Pictures, {});
  // Sets the destination as edit text on the folder list, since the path is not one of its rows.
  Control<QComboBox>(*Form, "cbb_desFolder")->setEditText(Folder("window"));
  // The case's own steps run after the destination is set and before conversion starts.
  C.Window(*Form);
  Form->ConvertClick();
  // Any message shown during the window conversion fails the test. The failure prints every
  // message text, joined with ` | `.
  EXPECT_TRUE(Messages.Messages.empty()) << Messages.Texts().join(" | ").toStdString();

  QProcess Cli;
  // The same pictures are passed in the same order as in the window. `-q` keeps the tool quiet and
  // `-o` names the output folder, with the case's arguments in between.
  Cli.start(QStringLiteral(LUMORA_CLI_PATH),
            QStringList{"-q", "-o", Folder("cli")} + C.Cli + Pictures);
  // Allows up to 120000 ms, which is two minutes. A run that has not finished by then stops the
  // test, and nothing is compared.
  ASSERT_TRUE(Cli.waitForFinished(120000));
  // A non-zero exit code stops the test and shows what the tool wrote to standard error.
  ASSERT_EQ(Cli.exitCode(), 0) << Cli.readAllStandardError().toStdString();

  const QStringList Written = Files("window");
  // An empty window folder would make the two name lists match trivially. The test therefore
  // requires at least one file.
  ASSERT_FALSE(Written.isEmpty());
  // Equal lists mean both sides wrote the same set of names. That covers the one-document cases,
  // which write a single named file instead of one file per picture.
  ASSERT_EQ(Files("cli"), Written);
  // Each file is compared after the PDF timestamps are stripped. A mismatch names the file and
  // moves on to the next one, so all differing files are reported.
  for (const QString& File : Written)
    EXPECT_TRUE(Bytes("cli", File) == Bytes("window", File)) << File.toStdString();
}

// Each case becomes its own test, named by `test::CaseName` from the case's Name field.
INSTANTIATE_TEST_SUITE_P(
    Settings, ConvertParity,
    ::testing::Values(TParityCase{"jpeg quality 65 progressive",
                                  [](TMainForm& F) {
                                    // A slider value of 65 pairs with `--quality 65`; JPEG is the
                                    // format when no format button is pressed.
                                    Slide(F, "sksl_JpgQuality", 65);
                                    Check(F, "cb_jpgProgressive");
                                  },
                                  {"--quality", "65", "--progressive"}},
                      TParityCase{"bmp 8 bit rle",
                                  [](TMainForm& F) {
                                    // A format button is pressed first, so its page is the one
                                    // that holds the controls set next.
                                    Press(F, "ToBmp");
                                    // Row 1 of the BMP depth list pairs with `--depth 8`, and row
                                    // 1 of the compression list pairs with `rle`.
                                    Pick(F, "cbb_bmpBitDepth", 1);
                                    Pick(F, "cbb_bmpCompression", 1);
                                  },
                                  {"-f", "bmp", "--depth", "8", "--compression", "rle"}},
                      TParityCase{"png 24 bit best paeth interlaced",
                                  [](TMainForm& F) {
                                    Press(F, "ToPng");
                                    Pick(F, "cbb_pngBitDepth", 1);
                                    // Row 9 of the PNG compression list pairs with level 9, and
                                    // filter row 2 pairs with `paeth`.
                                    Pick(F, "cbb_pngCompression", 9);
                                    Pick(F, "cbb_pngFilter", 2);
                                    Check(F, "cb_pngInterlaced");
                                  },
                                  {"-f", "png", "--depth", "24", "--compression", "9",
                                   "--png-filter", "paeth", "--interlaced"}},
                      TParityCase{"pdf letter pages",
                                  [](TMainForm& F) {
                                    Press(F, "ToPdf");
                                    // Page-size row 8 pairs with `Letter`, and compression row 4
                                    // pairs with `jpeg`.
                                    Pick(F, "cbb_pdfPageSize", 8);
                                    Pick(F, "cbb_pdfCompression", 4);
                                  },
                                  {"-f", "pdf", "--page", "Letter", "--compression", "jpeg"}},
                      TParityCase{"tga 32 bit rle",
                                  [](TMainForm& F) {
                                    Press(F, "ToTga");
                                    // Only compression is set in the window, while the command
                                    // line also passes `--depth 32`. The window's starting TGA
                                    // depth must therefore give the same files as 32.
                                    Pick(F, "cbb_tgaCompression", 1);
                                  },
                                  {"-f", "tga", "--depth", "32", "--compression", "rle"}},
                      TParityCase{"tiff lzw 8 bit",
                                  [](TMainForm& F) {
                                    Press(F, "ToTiff");
                                    // Compression row 5 pairs with `lzw`, and depth row 1 pairs
                                    // with `--depth 8`.
                                    Pick(F, "cbb_tifCompression", 5);
                                    Pick(F, "cbb_tifBitDepth", 1);
                                  },
                                  {"-f", "tif", "--compression", "lzw", "--depth", "8"}},
                      TParityCase{"tiff jpeg quality 40 without exif",
                                  [](TMainForm& F) {
                                    Press(F, "ToTiff");
                                    Pick(F, "cbb_tifCompression", 7);
                                    // The slider's object name is used exactly as the form spells
                                    // it.
                                    Slide(F, "sksl_tifCompressionQaulity", 40);
                                    // Unchecking the Exif box pairs with `--strip-exif`.
                                    Check(F, "cb_tifExif", false);
                                  },
                                  {"-f", "tif", "--compression", "jpeg", "--quality", "40",
                                   "--strip-exif"}},
                      TParityCase{"gif interlaced",
                                  [](TMainForm& F) {
                                    Press(F, "ToGif");
                                    // Interlacing alone, with every other GIF setting left at its
                                    // start value.
                                    Check(F, "cb_gifInterlaced");
                                  },
                                  {"-f", "gif", "--interlaced"}},
                      TParityCase{"psd", [](TMainForm& F) { Press(F, "ToPsd"); }, {"-f", "psd"}},
                      TParityCase{"pcx 4 bit",
                                  [](TMainForm& F) {
                                    Press(F, "ToPcx");
                                    // Depth row 2 pairs with `--depth 4`.
                                    Pick(F, "cbb_pcxBitDepth", 2);
                                  },
                                  {"-f", "pcx", "--depth", "4"}},
                      TParityCase{"ico chosen sizes with 256 colours",
                                  [](TMainForm& F) {
                                    Press(F, "ToIco");
                                    // Automatic sizing is turned off first, so the individual size
                                    // boxes decide which sizes are written.
                                    Check(F, "cb_icoAutoSize", false);
                                    Check(F, "cb_ico32", false);  // the start set is 48, 32, 16
                                    Check(F, "cb_ico256Colors");
                                  },
                                  {"-f", "ico", "--ico-sizes", "48,16", "--ico-256"}},
                      TParityCase{"one pdf",
                                  [](TMainForm& F) {
                                    Press(F, "ToPdf");
                                    // One output document named `album`, paired with
                                    // `--one-document album`.
                                    Check(F, "cb_pdfInOne");
                                    Type(F, "edt_pdfName", "album");
                                  },
                                  {"-f", "pdf", "--one-document", "album"}},
                      TParityCase{"one tiff",
                                  [](TMainForm& F) {
                                    Press(F, "ToTiff");
                                    // The same LZW row as the single-page TIFF case, now with all
                                    // pages in one file named `pages`.
                                    Pick(F, "cbb_tifCompression", 5);
                                    Check(F, "cb_tiffInOne");
                                    Type(F, "edt_tiffName", "pages");
                                  },
                                  {"-f", "tif", "--compression", "lzw", "--one-document", "pages"}},
                      TParityCase{"animated gif",
                                  [](TMainForm& F) {
                                    Press(F, "ToGif");
                                    Check(F, "cb_animatedGif");
                                    // The frame delay is typed as text, 300, and pairs with
                                    // `--delay 300`.
                                    Type(F, "edt_GifFrame", "300");
                                    Type(F, "edt_gifName", "clip");
                                  },
                                  {"-f", "gif", "--one-document", "clip", "--delay", "300"}},
                      TParityCase{"resize crop border correction rename",
                                  [](TMainForm& F) {
                                    Press(F, "ToPng");
                                    Check(F, "cb_resizeEnable");
                                    // The percent mode is chosen before the percent value is set
                                    // to 50, which pairs with `--resize 50%`.
                                    Press(F, "btn_resizeByPercent");
                                    Control<QSpinBox>(F, "edt_percent")->setValue(50);
                                    Check(F, "cb_cropEnable");  // automatic, "Square", "Fit"
                                    Check(F, "cb_ApplyBorder");
                                    Pick(F, "cb_BorderSameMethod", 0);  // pixels
                                    Control<QSpinBox>(F, "sedt_BorderWidth")->setValue(5);
                                    // A brightness of 30 on the corrections page pairs with
                                    // `--brightness 30`.
                                    Slide(F, "tkb_brightness", 30);
                                    // The rename pattern is passed unchanged to both sides, braces
                                    // included.
                                    Type(F, "edt_renameText", "pic-{Counter}");
                                  },
                                  {"-f", "png", "--resize", "50%", "--crop", "1:1", "--border", "5",
                                   "--brightness", "30", "-n", "pic-{Counter}"}}),
    test::CaseName<TParityCase>);

}  // namespace
}  // namespace lumora
