// A pass-through device whose writes fail once the run's abort flag is set, so that an encoder
// in the middle of a large output stops at its next write instead of finishing a file nobody
// will keep.
#pragma once

#include <QIODevice>

#include <atomic>

namespace lumora {

class TAbortableDevice : public QIODevice {
 public:
  TAbortableDevice(QIODevice& Inner, const std::atomic<bool>& Abort)
      : FInner(Inner), FAbort(Abort) {
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return FInner.size(); }
  bool seek(qint64 Pos) override { return QIODevice::seek(Pos) && FInner.seek(Pos); }

 protected:
  qint64 readData(char* Data, qint64 MaxSize) override { return FInner.read(Data, MaxSize); }
  qint64 writeData(const char* Data, qint64 Size) override {
    if (FAbort.load(std::memory_order_relaxed)) {
      setErrorString(QStringLiteral("the conversion was cancelled"));
      return -1;
    }
    return FInner.write(Data, Size);
  }

 private:
  QIODevice& FInner;
  const std::atomic<bool>& FAbort;
};

}  // namespace lumora
