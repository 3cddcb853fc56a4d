#include "shell/process_entry.h"

#include <QCoreApplication>

#include <cstdio>

#include "shell/message_service.h"
#include "shell/program_data.h"

namespace lumora {

namespace {
constexpr int kExitUsage = 2;
}

bool IsMiniMode(const QStringList& Arguments) {
  return Arguments.size() > 1 && Arguments[1] == QLatin1String("mini");
}

int RunMiniMode() {
  const QString Text = QCoreApplication::translate(
      "lumora",
      "Mini mode is not available in this version. Start the program without "
      "arguments for the main window, or use lumora-cli for one-shot conversions.");
  std::fprintf(stderr, "%s\n", qPrintable(Text));
  ShowMessageBox(nullptr, TMsgDlgType::mtError, mbOK, QString::fromUtf16(kApplicationTitle), Text);
  return kExitUsage;
}

}  // namespace lumora
