// The live preview in the main window (offscreen, 1280 x 800):
// 1. a slider of the corrections page moved: time until the 800 x 800 preview shows the new
//    picture, painted (target: median within one frame, 16 ms);
// 2. stepping to the next picture of a list of 24-megapixel JPEG photos once the cache around the
//    strip has been filled in the background (target: 100 ms), and a step with the cache emptied
//    for comparison;
// 3. the longest time the window's event loop is held up while the cache fills, against the same
//    measure on the idle window (target: at most 50 ms more).
//
// Usage: bench_preview [COUNT]   (COUNT photos in the list, default 40, links to one made-up
// 6000 x 4000 photo)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "imagelist/image_list_model.h"
#include "imagelist/preview_manager.h"
#include "imagelist/thumbnail_loader.h"
#include "imaging/registry.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/main_form.h"
#include "shell/module_list.h"
#include "shell/preview_panel.h"
#include "shell/preview_view.h"
#include "synthetic_photo.h"

namespace {

// The longest gap between ticks of a fast timer: the longest the loop was busy.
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

void Wait(int Milliseconds) {
  QEventLoop Loop;
  QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// Runs the loop until the preview has painted the finished picture of the current settings.
// Milliseconds since Clock started, or -1 after the time-out.
double UntilPainted(lumora::TPreviewPanel& Preview, const QElapsedTimer& Clock) {
  QEventLoop Loop;
  double Painted = -1;
  const auto Done = QObject::connect(Preview.View(), &lumora::TPreviewView::PicturePainted, [&] {
    if (Preview.Rendering()) return;
    Painted = Clock.nsecsElapsed() / 1e6;
    Loop.quit();
  });
  QTimer::singleShot(5000, &Loop, &QEventLoop::quit);
  Loop.exec();
  QObject::disconnect(Done);
  return Painted;
}

struct Figures {
  double Median = 0, Max = 0;
};
Figures Summary(std::vector<double> Times) {
  std::sort(Times.begin(), Times.end());
  if (Times.empty()) return {};
  return {Times[Times.size() / 2], Times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const int Count = argc > 1 ? std::max(2, atoi(argv[1])) : 40;
  QTemporaryDir Home;
  for (const char* Var :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    qputenv(Var, Home.filePath(Var).toUtf8());

  // The pictures: one square one for the slider, and a 24-megapixel photo linked Count times.
  const QString Folder = Home.filePath("photos");
  QDir().mkpath(Folder);
  lumora::imaging::TIOParamsVals Params;
  Params.JPEG_Quality = 90;
  const QString Square = Home.filePath("square.jpg");
  const QString Photo = Home.filePath("photo.jpg");
  if (!lumora::imaging::writeImage(Square, lumora::bench::syntheticPhoto(2400, 2400), Params) ||
      !lumora::imaging::writeImage(Photo, lumora::bench::syntheticPhoto(6000, 4000), Params)) {
    std::fprintf(stderr, "cannot write the pictures\n");
    return 2;
  }
  QStringList Photos;
  for (int I = 0; I < Count; ++I) {
    Photos << QStringLiteral("%1/photo_%2.jpg").arg(Folder).arg(I, 3, 10, QLatin1Char('0'));
    QFile::link(Photo, Photos.back());
  }

  lumora::TShellPaths Paths = lumora::DefaultShellPaths();
  const QString BuildTree = QApplication::applicationDirPath() + QStringLiteral("/../src/app/");
  Paths.DataFolder = BuildTree + QStringLiteral("data/");
  Paths.SkinFolder = BuildTree + QStringLiteral("skin/");
  lumora::TMainForm Form(Paths);
  if (Form.StartupFailed()) return 1;
  Form.resize(1280, 800);
  Form.show();
  QApplication::processEvents();
  lumora::TImageListPanel& List = *Form.ImageListPanel();
  lumora::TPreviewPanel& Preview = *List.Preview();

  // 1. The brightness slider on the square picture, in the window as it starts and in a large one
  // where the preview shows the picture at 100 %.
  List.AddDroppedPaths({Square}, {});
  Form.CommonItemClick(lumora::edCorrect);
  List.View()->SelectRows({0});
  auto* Slider = Form.findChild<QSlider*>(QStringLiteral("tkb_brightness"));
  Figures Slide;
  for (QSize Window : {QSize(1280, 800), QSize(1920, 1400)}) {
    Form.resize(Window);
    Preview.WaitForPreview();
    Wait(300);
    std::vector<double> Slides;
    for (int Step = 1; Step <= 60; ++Step) {
      QElapsedTimer Clock;
      Clock.start();
      Slider->setValue(Step % 2 ? 30 + Step : -Step);
      Slides.push_back(UntilPainted(Preview, Clock));
      Wait(20);
    }
    const Figures Here = Summary(Slides);
    Slide.Median = std::max(Slide.Median, Here.Median);
    std::printf("window %d x %d: preview picture %d x %d shown at %.0f %%\n", Window.width(),
                Window.height(), Preview.OriginBmp().width(), Preview.OriginBmp().height(),
                Preview.Zoom());
    std::printf("  brightness slider moved, until painted: median %6.1f ms, longest %6.1f ms\n",
                Here.Median, Here.Max);
  }
  Form.resize(1280, 800);
  Slider->setValue(0);
  List.RemoveImageAllClick();

  // The machine's own latency: the stall measure on the idle window.
  qint64 Baseline = 0;
  {
    StallMeter Idle;
    Wait(5000);
    Baseline = Idle.Longest;
  }

  // 3. The cache filling around the strip, thumbnails done first.
  List.AddDroppedPaths(Photos, {});
  {
    QEventLoop Loop;
    QObject::connect(&List.Thumbnails(), &lumora::TThumbnailLoader::AllDone, &Loop,
                     &QEventLoop::quit);
    QTimer::singleShot(600'000, &Loop, &QEventLoop::quit);
    if (List.Thumbnails().Pending() > 0) Loop.exec();
  }
  lumora::TKtPreviewmanager& Cache = Preview.Cache();
  // The list was in preview mode while it filled: start again from nothing cached.
  List.View()->clearSelection();
  Cache.RemoveAllPreview();
  Wait(200);
  QElapsedTimer FillClock;
  qint64 Filled = 0;
  qint64 Stall = 0;
  double FirstShown = 0;
  {
    StallMeter Stalls;
    FillClock.start();
    List.View()->SelectRows({0});
    FirstShown = UntilPainted(Preview, FillClock);
    while (Cache.Pending() > 0 && FillClock.elapsed() < 600'000)
      Wait(10);
    Filled = FillClock.elapsed();
    Stall = Stalls.Longest;
  }
  std::printf("first picture (cache empty) shown after %6.1f ms\n", FirstShown);
  std::printf("cache filled with %d pictures (%.1f MiB) after %lld ms\n", Cache.Count(),
              Cache.CachedBytes() / 1048576.0, static_cast<long long>(Filled));
  std::printf("longest event-loop stall while filling %4lld ms (idle window: %lld ms)\n",
              static_cast<long long>(Stall), static_cast<long long>(Baseline));

  // 2. Stepping through the strip with the cache filled (and refilling behind the steps).
  std::vector<double> Steps;
  const int StepCount = std::min(20, Count - 1);
  for (int Row = 1; Row <= StepCount; ++Row) {
    QElapsedTimer Clock;
    Clock.start();
    List.View()->SelectRows({Row});
    Steps.push_back(UntilPainted(Preview, Clock));
    Wait(150);
  }
  const Figures Step = Summary(Steps);
  std::printf("next 24-megapixel picture, cache filled: median %6.1f ms, longest %6.1f ms\n",
              Step.Median, Step.Max);
  // The same step with nothing cached: the reduced decode alone.
  std::vector<double> Cold;
  for (int Row = StepCount - 1; Row >= std::max(0, StepCount - 5); --Row) {
    Cache.RemoveAllPreview();
    QElapsedTimer Clock;
    Clock.start();
    List.View()->SelectRows({Row});
    Cold.push_back(UntilPainted(Preview, Clock));
    Cache.WaitForDone();
  }
  const Figures Uncached = Summary(Cold);
  std::printf("next 24-megapixel picture, cache emptied: median %6.1f ms, longest %6.1f ms\n",
              Uncached.Median, Uncached.Max);
  const bool Met = Slide.Median <= 16 && Step.Median <= 100 && Stall <= Baseline + 50;
  return Met ? 0 : 1;
}
