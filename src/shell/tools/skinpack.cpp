// lumora-skinpack: turns a style sheet into a ".skn" skin file.
//   lumora-skinpack <style sheet> <output.skn>
// The packing is the program's own (PackSkin), so a packed skin always loads. The output is
// written whole to a temporary file and renamed, so a failed run never leaves half a skin.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include "shell/skin.h"

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  QTextStream Err(stderr);
  const QStringList Args = App.arguments();
  if (Args.size() != 3) {
    Err << "usage: lumora-skinpack <style sheet> <output.skn>\n";
    return 2;
  }
  QFile Source(Args[1]);
  if (!Source.open(QIODevice::ReadOnly)) {
    Err << "lumora-skinpack: cannot read " << Args[1] << ": " << Source.errorString() << "\n";
    return 1;
  }
  const QString Sheet = QString::fromUtf8(Source.readAll());
  if (Sheet.trimmed().isEmpty()) {
    Err << "lumora-skinpack: " << Args[1] << " is empty\n";
    return 1;
  }
  QSaveFile Output(Args[2]);
  if (!Output.open(QIODevice::WriteOnly) || Output.write(lumora::PackSkin(Sheet)) < 0 ||
      !Output.commit()) {
    Err << "lumora-skinpack: cannot write " << Args[2] << ": " << Output.errorString() << "\n";
    return 1;
  }
  return 0;
}
