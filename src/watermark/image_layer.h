// TKtImageLayer: the image watermark, a picture file read through our image library and reduced
// to the working size. It never has a shadow picture.
#pragma once

#include "watermark/layer.h"

#include <QString>

namespace lumora {

class TKtImageLayer : public TKtLayer {
 public:
  // Releases the picture.
  void Init() override;
  // Takes the file when it exists and loads it; a missing file changes nothing. True when the
  // layer now has a picture (also an earlier one that a missing file left in place).
  bool UpdateSrcFile(const QString& FileName);
  const QString& SrcFile() const { return FSrcFile; }

 private:
  void LoadImage();

  QString FSrcFile;
};

}  // namespace lumora
