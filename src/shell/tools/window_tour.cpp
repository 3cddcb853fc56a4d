// lumora-window-tour: saves pictures of the main window and of every dialog as a user would see
// them, with the shipped skin, so their look can be checked after a change without clicking
// through the program. Usage: lumora-window-tour OUTPUT_FOLDER [PICTURE_FOLDER]
//
// The program's per-user folders (settings, profiles) are a temporary folder of the tour's own,
// holding a few sample profiles: the tour never changes the user's.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cstdio>

#include "base/format_table.h"
#include "geometry/output_name.h"
#include "imaging/registry.h"
#include "profilestore/profile_store_loader.h"
#include "shell/dialogs/about_dlg.h"
#include "shell/dialogs/choose_profile_dlg.h"
#include "shell/dialogs/convert_completed_dlg.h"
#include "shell/dialogs/image_exist_dlg.h"
#include "shell/dialogs/load_from_url_dlg.h"
#include "shell/dialogs/process_dlg.h"
#include "shell/dialogs/same_name_msg_dlg.h"
#include "shell/dialogs/same_profile_name_dlg.h"
#include "shell/dialogs/save_profile_dlg.h"
#include "shell/dialogs/select_folder_dlg.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/main_form.h"
#include "shell/message_service.h"
#include "shell/mini_form.h"
#include "shell/module_list.h"
#include "shell/panels/format_panel.h"
#include "shell/preview_panel.h"
#include "shell/process_entry.h"

namespace {

// Runs the event loop for at least Milliseconds, each processEvents call capped at 20 ms, so
// pending layouts, paints and timers finish before a picture is taken; the wait can run over by
// about one such slice.
void Settle(int Milliseconds) {
  QElapsedTimer Timer;
  Timer.start();
  while (Timer.elapsed() < Milliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shows the window, gives it 150 ms to lay out and paint, then grabs it into Folder/Name.png; for
// example, Folder "out" and Name "dlg-about" give "out/dlg-about.png". A failed write is only
// printed, and the tour goes on.
void Save(QWidget& Window, const QString& Folder, const QString& Name) {
  Window.show();
  Settle(150);
  const QString Path = Folder + u'/' + Name + QStringLiteral(".png");
  if (!Window.grab().save(Path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
}

// Converts the list into OUTPUT_FOLDER/converted and takes pictures of the window and its
// progress dialog during the run and of the completion dialog after it.
void ConvertWhileWatching(lumora::TMainForm& Form, const QString& Out) {
  // The folder is made first and typed into the form's destination combo, so the run writes under
  // OUTPUT_FOLDER.
  const QString Destination = Out + QStringLiteral("/converted");
  QDir().mkpath(Destination);
  Form.findChild<QComboBox*>(QStringLiteral("cbb_desFolder"))->setEditText(Destination);
  // Watch and SawProgress are locals captured by reference. The timer fires only while
  // ConvertClick keeps events flowing, and it is destroyed when this function returns.
  QTimer Watch;
  bool SawProgress = false;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets()) {
      if (!Window->isVisible()) continue;
      // Only the first sighting of the progress dialog is pictured, together with the main window
      // at that moment; later ticks leave both files alone.
      if (auto* Progress = qobject_cast<lumora::TprocessDlg*>(Window); Progress && !SawProgress) {
        SawProgress = true;
        Progress->grab().save(Out + QStringLiteral("/run-progress.png"));
        Form.grab().save(Out + QStringLiteral("/run-main.png"));
      }
      // Each visible completion dialog is pictured and then closed through done(), so the run does
      // not wait for a click on it.
      if (auto* Done = qobject_cast<lumora::TconvertCompletedDlg*>(Window)) {
        Done->grab().save(Out + QStringLiteral("/run-completed.png"));
        Done->done(7);
      }
    }
  });
  // Polling every 700 ms means a progress dialog that is visible for less than that may never be
  // seen, and then run-progress.png and run-main.png are not written.
  Watch.start(700);
  Form.ConvertClick();
}

// Boxes are answered with their first button and reported, dialogs run, and nothing is opened on
// the desktop.
class TTourMessageService final : public lumora::TMessageService {
 public:
  // Prints the box's text and answers Yes whenever Yes is among its buttons, otherwise Ok; no
  // window appears.
  lumora::TModalResult ShowMessage(QWidget*, const lumora::TMessageRequest& Request) override {
    std::fprintf(stderr, "box: %s\n", qPrintable(Request.Text));
    if (Request.Buttons & lumora::mbYes) return lumora::TModalResult::mrYes;
    return lumora::TModalResult::mrOk;
  }
  // Dialogs still run through exec, so one opened during a run stays open until something closes
  // it.
  int ExecDialog(QDialog& Dialog) override { return Dialog.exec(); }
  // Reports success without opening anything.
  bool OpenUrl(const QUrl&) override { return true; }
};

// The per-user folders in Home, so nothing of the user's is read or written.
void UseOwnFolders(const QTemporaryDir& Home) {
  // Each variable names a subfolder of Home called after itself, e.g. XDG_CONFIG_HOME becomes
  // <Home>/XDG_CONFIG_HOME. Because XDG_CONFIG_DIRS is included, system-wide configuration folders
  // are replaced too. main calls this before anything else is built.
  for (const char* Var :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS"})
    qputenv(Var, Home.filePath(QString::fromLatin1(Var)).toUtf8());
}

// Fills a profile with the format's default settings, empty correction and rename blocks, and the
// rename pattern of the preset at the rename block's own Index. A resize by percent is added only
// when Percent is above zero, so Percent 0 leaves SizePointer unset.
lumora::TProfile SampleProfile(const QString& Name, lumora::TImageFormat Format, int Percent) {
  lumora::TProfile Profile;
  Profile.Name = Name;
  Profile.Format = Format;
  Profile.FormatPointer =
      std::make_shared<lumora::TProfileFormatInfo>(lumora::DefaultFormatSettings(Format));
  Profile.CorrectionPointer = std::make_shared<lumora::TCorrectionInfo>();
  Profile.RenamePointer = std::make_shared<lumora::TRenameInfo>();
  Profile.RenamePointer->Wild = lumora::RenamePresetPattern(Profile.RenamePointer->Index);
  if (Percent > 0) {
    Profile.SizePointer = std::make_shared<lumora::TResizeInfo>();
    Profile.SizePointer->ResizeType = lumora::rtByPercent;
    Profile.SizePointer->PInfo =
        std::make_shared<lumora::TResizeSubInfo>(lumora::TResizeByPercentInfo{Percent, 2});
  }
  return Profile;
}

// If the store cannot be loaded or initialised, the samples are skipped without a message. main
// calls this before the form is built, and ProfileToolbar later looks up "Web 1024" by its text.
void StoreSampleProfiles(const lumora::TShellPaths& Paths) {
  lumora::TProfileStoreLoad Load = lumora::LoadProfileStore(Paths.ProfileLibraryPaths);
  if (!Load.Store ||
      !Load.Store->Init(lumora::ProfileStoreFolder(QString::fromUtf16(lumora::kApplicationTitle))))
    return;
  for (const lumora::TProfile& Profile :
       {SampleProfile(QStringLiteral("Web 1024"), lumora::ifJpg, 50),
        SampleProfile(QStringLiteral("Print archive"), lumora::ifTiff, 0),
        SampleProfile(QStringLiteral("Thumbnails"), lumora::ifPng, 10)})
    Load.Store->SaveProfile(Profile.Name, Profile, true);
}

// The profile toolbar with a profile chosen, its list open and its menu open.
void ProfileToolbar(lumora::TMainForm& Form, const QString& Out) {
  auto* List = Form.findChild<QComboBox*>(QStringLiteral("cbb_profileList"));
  // If "Web 1024" is missing, findText gives -1, and setCurrentIndex(-1) clears the selection
  // instead of failing.
  List->setCurrentIndex(List->findText(QStringLiteral("Web 1024")));
  Save(Form, Out, QStringLiteral("main-profile"));
  auto* Bar = Form.findChild<QToolBar*>(QStringLiteral("tlb_profile"));
  Bar->grab().save(Out + QStringLiteral("/profile-toolbar.png"));
  // The open list lives in a top-level window of its own, so the picture grabs view()->window()
  // rather than the combo.
  List->showPopup();
  Settle(300);
  List->view()->window()->grab().save(Out + QStringLiteral("/profile-list.png"));
  List->hidePopup();
  auto* MenuButton = Form.findChild<QToolButton*>(QStringLiteral("btn_profileMenu"));
  // popup takes a screen position, so the button's bottom-left corner is mapped to global
  // coordinates and the menu opens just below it.
  MenuButton->menu()->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height())));
  Settle(300);
  MenuButton->menu()->grab().save(Out + QStringLiteral("/profile-menu.png"));
  MenuButton->menu()->hide();
  // Puts the list back on its first entry for the rest of the tour.
  List->setCurrentIndex(0);
}

// Mini mode converting a few pictures in the tour's own folder, seen in the middle of the run.
void MiniModeRun(const lumora::TShellPaths& Paths, const QTemporaryDir& Home, const QString& Out) {
  QStringList Files;
  QDir().mkpath(Home.filePath(QStringLiteral("pictures")));
  // Twelve 2400×1600 plain pictures whose hues are 30 degrees apart: I = 1 gives hue 30, and I =
  // 12 gives 360 % 360 = 0. The number is padded to two digits, so I = 3 gives "03".
  for (int I = 1; I <= 12; ++I) {
    QImage Picture(2400, 1600, QImage::Format_RGB32);
    Picture.fill(QColor::fromHsv(I * 30 % 360, 160, 220));
    const QString File = Home.filePath(
        QStringLiteral("pictures/IMG_20260812_%1_holiday.png").arg(I, 2, 10, QChar(u'0')));
    Picture.save(File);
    Files << File;
  }
  TTourMessageService Service;
  // The tour's service stays installed until this function returns, so boxes raised in mini mode
  // are printed and answered instead of waiting.
  lumora::TScopedMessageService Installed(Service);
  QTimer Watch;
  bool Saved = false;
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    for (QWidget* Window : QApplication::topLevelWidgets()) {
      auto* Mini = qobject_cast<lumora::TForm1*>(Window);
      if (!Mini || Saved || !Mini->isVisible()) continue;
      // The mini window is pictured only once its bar reaches 2, so it shows the run under way
      // rather than its empty start; Saved keeps it to one picture.
      if (Mini->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value() < 2) continue;
      Saved = true;
      Mini->grab().save(Out + QStringLiteral("/mini.png"));
    }
  });
  // The 5 ms tick gives many chances to catch the window during a short run; it fires only while
  // RunMiniMode processes events.
  Watch.start(5);
  // Mini mode gets a command line of its own: these three words followed by the picture paths.
  lumora::RunMiniMode(
      QStringList{QStringLiteral("lumora"), QStringLiteral("mini"), QStringLiteral("1")} + Files,
      Paths);
  if (!Saved) std::fprintf(stderr, "the mini window was not seen during its run\n");
}

// A made-up landscape: sky, sun, hills, a house; something whose crop and border are easy to
// judge.
QImage Landscape(int Width, int Height) {
  // Every coordinate is a fraction of Width or Height, so each size shows the same scene. At
  // 2400×1600 the sun's centre is (1872, 352) with radius 144, and the house is at (720, 832) with
  // size 288×224.
  QImage Picture(Width, Height, QImage::Format_RGB32);
  QPainter P(&Picture);
  P.setRenderHint(QPainter::Antialiasing);
  // The gradient ends at 60% of the height and its end colour pads below that; the hills, starting
  // at 62%, cover that part.
  QLinearGradient Sky(0, 0, 0, Height * 0.6);
  Sky.setColorAt(0, QColor(0x3D, 0x7E, 0xC8));
  Sky.setColorAt(1, QColor(0xCF, 0xE6, 0xF7));
  P.fillRect(Picture.rect(), Sky);
  // With NoPen, every shape is filled with no outline.
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xFF, 0xD2, 0x4A));
  P.drawEllipse(QPointF(Width * 0.78, Height * 0.22), Height * 0.09, Height * 0.09);
  QPainterPath Hills;
  Hills.moveTo(0, Height * 0.62);
  Hills.cubicTo(Width * 0.25, Height * 0.45, Width * 0.45, Height * 0.7, Width * 0.7,
                Height * 0.55);
  Hills.cubicTo(Width * 0.85, Height * 0.48, Width * 0.95, Height * 0.58, Width, Height * 0.56);
  Hills.lineTo(Width, Height);
  Hills.lineTo(0, Height);
  P.setBrush(QColor(0x4F, 0x8F, 0x3A));
  P.drawPath(Hills);
  P.setBrush(QColor(0xB5, 0x4A, 0x32));
  const QRectF House(Width * 0.3, Height * 0.52, Width * 0.12, Height * 0.14);
  P.drawRect(House);
  QPainterPath Roof;
  // The roof overhangs the house by 1% of the width on each side (24 px at 2400) and peaks 8% of
  // the height above it (128 px at 1600).
  Roof.moveTo(House.left() - Width * 0.01, House.top());
  Roof.lineTo(House.center().x(), House.top() - Height * 0.08);
  Roof.lineTo(House.right() + Width * 0.01, House.top());
  P.setBrush(QColor(0x5A, 0x3A, 0x2A));
  P.drawPath(Roof);
  return Picture;
}

// Pictures for the list when none are given.
void WriteSamples(const QString& Folder) {
  lumora::imaging::TIOParamsVals Params;
  Params.JPEG_Quality = 90;
  // The portrait sample is the landscape turned 90 degrees, giving 1600×2400; the small sample is
  // drawn at its own size rather than scaled.
  const std::pair<const char*, QImage> Samples[] = {
      {"landscape.jpg", Landscape(2400, 1600)},
      {"portrait.jpg", Landscape(2400, 1600).transformed(QTransform().rotate(90))},
      {"small.png", Landscape(480, 320)}};
  // A sample that fails to write is only reported, so the list simply gets fewer pictures.
  for (const auto& [Name, Picture] : Samples)
    if (!lumora::imaging::writeImage(Folder + u'/' + QLatin1String(Name), Picture, Params))
      std::fprintf(stderr, "cannot write the sample %s\n", Name);
}

template <typename T>
T* Control(lumora::TMainForm& Form, const char* Name) {
  // A missing control is printed by name and returned as null; TourPreview's if-guards then skip
  // that setting instead of stopping the tour.
  T* Found = Form.findChild<T*>(QString::fromLatin1(Name));
  if (!Found) std::fprintf(stderr, "no control %s\n", Name);
  return Found;
}

// Preview mode on every page, with a border and a manual crop frame on the first picture.
void TourPreview(lumora::TMainForm& Form, const QString& Out) {
  lumora::TImageListPanel& List = *Form.ImageListPanel();
  if (auto* Border = Control<QCheckBox>(Form, "cb_ApplyBorder")) Border->setChecked(true);
  if (auto* Unit = Control<QComboBox>(Form, "cb_BorderSameMethod")) Unit->setCurrentIndex(0);
  if (auto* Width = Control<QSpinBox>(Form, "sedt_BorderWidth")) Width->setValue(40);
  if (auto* Crop = Control<QCheckBox>(Form, "cb_cropEnable")) Crop->setChecked(true);
  if (auto* Manual = Control<QAbstractButton>(Form, "btn_cropManual")) Manual->click();
  const std::pair<const char*, double> Edits[] = {
      {"edt_cropLeft", 12}, {"edt_cropTop", 10}, {"edt_cropWidth", 70}, {"edt_cropHeight", 75}};
  for (const auto& [Name, Value] : Edits)
    if (auto* Edit = Control<QDoubleSpinBox>(Form, Name)) Edit->setValue(Value);
  // Row 0 is selected so that the preview pages show the first picture, the one with the border
  // and crop.
  List.View()->SelectRows({0});
  for (int Module = lumora::edFormat; Module < lumora::kModuleCount; ++Module) {
    Form.CommonItemClick(lumora::TEditModule(Module));
    // PreViewButtonClick switches preview mode on and off, so it is pressed only when preview is
    // off; the later pages stay in that mode.
    if (Module == lumora::edFormat && !List.IsPreviewMode()) List.PreViewButtonClick();
    Settle(100);
    // Waits for the preview to finish rendering, so the picture shows the result rather than a
    // blank panel.
    List.Preview()->WaitForPreview();
    Save(Form, Out,
         QStringLiteral("preview-") + lumora::ModuleTitle(lumora::TEditModule(Module)).toLower());
  }
  // The strip's next picture, turned a quarter, on the crop page.
  List.View()->SelectRows({1});
  List.RotateSelectedImageClick(90);
  List.Preview()->WaitForPreview();
  Save(Form, Out, QStringLiteral("preview-rotated"));
  // Back on the format page, the second PreViewButtonClick leaves preview mode.
  Form.CommonItemClick(lumora::edFormat);
  List.PreViewButtonClick();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  // A missing OUTPUT_FOLDER exits with 2, the same code the skin packer uses for a usage error.
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumora-window-tour OUTPUT_FOLDER [PICTURE_FOLDER]\n");
    return 2;
  }
  const QString Out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(Out);
  // Home is removed when main returns, so it must outlive MiniModeRun, which writes its pictures
  // into it.
  QTemporaryDir Home;
  UseOwnFolders(Home);

  // The program's shipped files: beside the program in the build tree (src/app), or installed.
  lumora::TShellPaths Paths = lumora::DefaultShellPaths();
  // When a data folder sits at ../../app/ beside the program, the build tree's data and skin
  // folders are used; otherwise DefaultShellPaths stands.
  const QString BuildTree = QApplication::applicationDirPath() + QStringLiteral("/../../app/");
  if (QDir(BuildTree + QStringLiteral("data")).exists()) {
    Paths.DataFolder = BuildTree + QStringLiteral("data/");
    Paths.SkinFolder = BuildTree + QStringLiteral("skin/");
  }
  StoreSampleProfiles(Paths);
  lumora::TMainForm Form(Paths);
  // The tour exits with 1 if the form could not start.
  if (Form.StartupFailed()) return 1;
  Form.show();
  for (const auto& Entry : lumora::kFormatTable) {
    const QString Name = QString::fromLatin1(Entry.Name.data(), Entry.Name.size());
    // Each table entry is tried as a button named "To" plus its name: an entry named Jpeg clicks
    // "ToJpeg" and saves main-jpeg.png. Entries without a button are still pictured.
    if (auto* Button = Form.findChild<QAbstractButton*>(QStringLiteral("To") + Name))
      Button->click();
    Save(Form, Out, QStringLiteral("main-") + Name.toLower());
  }
  Form.findChild<QAbstractButton*>(QStringLiteral("ToJpeg"))->click();
  // The pages are visited from edResize onward; each gives page-<module title in lower case>.png.
  for (int Module = lumora::edResize; Module < lumora::kModuleCount; ++Module) {
    Form.CommonItemClick(lumora::TEditModule(Module));
    Save(Form, Out,
         QStringLiteral("page-") + lumora::ModuleTitle(lumora::TEditModule(Module)).toLower());
  }
  Form.CommonItemClick(lumora::edFormat);
  // The other pages showed the preview; the list goes back to its thumbnails.
  if (Form.ImageListPanel()->IsPreviewMode()) Form.ImageListPanel()->PreViewButtonClick();
  ProfileToolbar(Form, Out);
  QTemporaryDir Samples;
  // Samples is created either way but is filled and used only when no PICTURE_FOLDER is given.
  const QString Pictures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : Samples.path();
  if (argc <= 2) WriteSamples(Pictures);
  Form.ImageListPanel()->AddDroppedPaths({}, {Pictures});
  Settle(4000);  // thumbnails arrive in the background
  Save(Form, Out, QStringLiteral("main-list"));
  // Only a picture folder the user gave is converted, never the generated samples.
  if (argc > 2) ConvertWhileWatching(Form, Out);
  TourPreview(Form, Out);
  const QString Skin = Form.SkinName();

  lumora::TprocessDlg Progress;
  // The dialog is set up as 4 of 10 steps, so the bar is pictured part-way through; it is hidden
  // afterwards so it does not cover the next pictures.
  Progress.InitDialog(10, QStringLiteral("Converting..."), Skin, &Form);
  Progress.SetProgressValue(4);
  Save(Progress, Out, QStringLiteral("dlg-progress"));
  Progress.hide();

  lumora::TSameNameMsgDlg Same(&Form);
  Same.Initialize(Skin, QStringLiteral("The file already exists"), true);
  // The long path shows how the dialog fits a name wider than itself.
  Same.SetFileName(
      QDir::homePath() +
      QStringLiteral("/Pictures/Holidays 2026/Converted for the family album/IMG_20260812_"
                     "183045_panorama_final_version.jpg"));
  Save(Same, Out, QStringLiteral("dlg-same-name"));

  lumora::TimageExistDlg Exist(&Form);
  Exist.Initialize(Skin);
  Exist.FillFileList({QDir::homePath() + QStringLiteral("/Pictures/a.jpg"),
                      QDir::homePath() + QStringLiteral("/Pictures/b.jpg")},
                     {QDir::homePath() + QStringLiteral("/Pictures/broken.png")});
  Save(Exist, Out, QStringLiteral("dlg-image-exist"));

  lumora::TconvertCompletedDlg Completed(&Form);
  Completed.Initialize(Skin, QStringLiteral("12/12 image(s) are converted."));
  Save(Completed, Out, QStringLiteral("dlg-completed"));
  lumora::TconvertCompletedDlg Trimmed(&Form);
  Trimmed.Initialize(Skin, QStringLiteral("12/12 image(s) are converted."));
  // Trimmed has the same text as Completed, so the two pictures differ only by Trim.
  Trimmed.Trim();
  Save(Trimmed, Out, QStringLiteral("dlg-completed-trimmed"));
  lumora::TconvertCompletedDlg Failed(&Form);
  Failed.Initialize(Skin, QStringLiteral("10/12 image(s) are converted."));
  Failed.SetDetails({QDir::homePath() + QStringLiteral("/Pictures/scan_07.tif: TIFF: the file is "
                                                       "cut short"),
                     QStringLiteral("Can not create file:") + QDir::homePath() +
                         QStringLiteral("/Pictures/out/IMG_2231.jpg")});
  Save(Failed, Out, QStringLiteral("dlg-completed-failures"));
  // Clicking btn_details opens the failure details, and the second picture shows them expanded.
  Failed.findChild<QAbstractButton*>(QStringLiteral("btn_details"))->click();
  Save(Failed, Out, QStringLiteral("dlg-completed-details"));

  lumora::TselectFolderDlg Folder(&Form);
  Folder.Initialize(Skin, 13, QStringLiteral("Select A Folder"), false);
  Folder.SelectPath(QDir::homePath());
  Save(Folder, Out, QStringLiteral("dlg-select-folder"));

  lumora::TLoadFromURLDlg Url(&Form);
  Url.Initialize(Skin);
  Save(Url, Out, QStringLiteral("dlg-load-from-url"));

  lumora::TFormAboutDlg About(&Form);
  // The About picture is taken only if Initialize succeeds.
  if (About.Initialize(Form.ProgramInfo(), Skin)) Save(About, Out, QStringLiteral("dlg-about"));
  About.hide();

  lumora::TsaveProfileDlg SaveProfile(&Form);
  SaveProfile.Initialize(Skin);
  Save(SaveProfile, Out, QStringLiteral("dlg-save-profile"));
  SaveProfile.hide();

  lumora::TsameProfileNameDlg SameProfile(&Form);
  SameProfile.Initialize(Skin, QStringLiteral("Web 1024"));
  Save(SameProfile, Out, QStringLiteral("dlg-same-profile-name"));
  SameProfile.hide();

  lumora::TChooseProfileDlg Choose;
  Choose.Initialize(
      Skin,
      {QStringLiteral("Print archive"), QStringLiteral("Thumbnails"), QStringLiteral("Web 1024")},
      12);
  Save(Choose, Out, QStringLiteral("dlg-choose-profile"));
  Choose.hide();

  Form.hide();
  // The main window is hidden first so that only the mini window is on screen; this runs last,
  // while Home still exists.
  MiniModeRun(Paths, Home, Out);
  return 0;
}
