// Adding a large folder of photos to the main window's image list: how long until every entry is
// listed, how long until every thumbnail is shown, and the longest time the window's event loop
// was held up meanwhile (the window must stay responsive: under 100 ms).
//
// Usage: bench_image_list PHOTO_FOLDER [COUNT]   (COUNT files, default 500, made by linking the
// folder's JPEG files over and over into a temporary folder)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "imagelist/image_list_model.h"
#include "imagelist/thumbnail_loader.h"
#include "shell/image_list_panel.h"
#include "shell/main_form.h"

namespace {

// Measures the longest gap between ticks of a fast timer: the longest the loop was busy.
class StallMeter {
 public:
  StallMeter() {
    Timer.setInterval(kTickMs);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      const qint64 Now = Clock.elapsed();
      Longest = std::max(Longest, Now - Last - kTickMs);
      Last = Now;
    });
    Clock.start();
    Timer.start();
  }
  qint64 Longest = 0;

 private:
  static constexpr int kTickMs = 5;
  QTimer Timer;
  QElapsedTimer Clock;
  qint64 Last = 0;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_image_list PHOTO_FOLDER [COUNT]\n");
    return 2;
  }
  const int Count = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
  QStringList Photos;
  for (const QFileInfo& Photo :
       QDir(QString::fromLocal8Bit(argv[1]))
           .entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
    Photos << Photo.absoluteFilePath();
  if (Photos.isEmpty()) {
    std::fprintf(stderr, "no .jpg files in %s\n", argv[1]);
    return 2;
  }
  QTemporaryDir Home;
  for (const char* Var :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    qputenv(Var, Home.filePath(Var).toUtf8());
  const QString Folder = Home.filePath("photos");
  QDir().mkpath(Folder);
  for (int I = 0; I < Count; ++I)
    QFile::link(Photos[I % Photos.size()],
                QStringLiteral("%1/photo_%2.jpg").arg(Folder).arg(I, 4, 10, QLatin1Char('0')));

  lumora::TShellPaths Paths = lumora::DefaultShellPaths();
  const QString BuildTree = QApplication::applicationDirPath() + QStringLiteral("/../src/app/");
  Paths.DataFolder = BuildTree + QStringLiteral("data/");
  Paths.SkinFolder = BuildTree + QStringLiteral("skin/");
  lumora::TMainForm Form(Paths);
  if (Form.StartupFailed()) return 1;
  Form.resize(1280, 800);
  Form.show();
  QApplication::processEvents();

  // The machine's own latency: the same measure on an idle window, for comparison.
  qint64 Baseline = 0;
  {
    StallMeter Idle;
    QEventLoop Wait;
    QTimer::singleShot(5000, &Wait, &QEventLoop::quit);
    Wait.exec();
    Baseline = Idle.Longest;
  }

  lumora::TImageListPanel& List = *Form.ImageListPanel();
  QEventLoop Loop;
  QObject::connect(&List.Thumbnails(), &lumora::TThumbnailLoader::AllDone, &Loop,
                   &QEventLoop::quit);
  QTimer::singleShot(600'000, &Loop, &QEventLoop::quit);
  StallMeter Stalls;
  QElapsedTimer Clock;
  Clock.start();
  List.AddDroppedPaths({}, {Folder});
  const qint64 Listed = Clock.elapsed();
  if (List.Thumbnails().Pending() > 0) Loop.exec();
  const qint64 Thumbnails = Clock.elapsed();
  int Ready = 0;
  for (int Row = 0; Row < List.ImageList().Count(); ++Row)
    Ready += List.ImageList().Entry(Row).State == lumora::TThumbState::tsReady;
  std::printf("files %d, listed %d, thumbnails ready %d\n", Count, List.ImageList().Count(), Ready);
  std::printf("all entries listed after   %6lld ms\n", static_cast<long long>(Listed));
  std::printf("all thumbnails shown after %6lld ms\n", static_cast<long long>(Thumbnails));
  std::printf("longest event-loop stall   %6lld ms\n", static_cast<long long>(Stalls.Longest));
  std::printf("  (idle window, same measure: %lld ms)\n", static_cast<long long>(Baseline));
  return Stalls.Longest < 100 ? 0 : 1;
}
