// The module list of the main window (`lst_Common`): a header entry "Task" at position 0, then one
// entry per editing module with its title, its icon and a short summary of its settings; the
// full summary is the entry's hint.
#pragma once

#include <QListWidget>
#include <QString>

#include <array>

namespace lumora {

// The editing modules, in list order; the page index is the list position - 1.
enum TEditModule : int { edFormat, edResize, edWatermark, edRename, edCorrect, edBorder, edCrop };
inline constexpr int kModuleCount = 7;

class TModuleList : public QListWidget {
  Q_OBJECT
 public:
  explicit TModuleList(QWidget* Parent = nullptr);

  // The module entry at Position (1..7): short caption, full summary (the hint, FDigestInfo) and
  // the image number of the module icon list.
  void SetEntry(int Position, const QString& Caption, const QString& FullSummary, int ImageIndex);
  QString Caption(int Position) const;
  int ImageIndex(int Position) const;
  // FDigestInfo: the full summaries by list position (position 0 stays empty).
  const std::array<QString, kModuleCount + 1>& DigestInfo() const { return FDigestInfo; }

  // The module entry shown as current.
  void SelectModule(TEditModule Module);

 signals:
  // A module entry was clicked (CommonItemClick).
  void ModuleClicked(TEditModule Module);

 private:
  std::array<QString, kModuleCount + 1> FDigestInfo;
};

// The title of a module's entry: "Formats", "Resize", ...
QString ModuleTitle(TEditModule Module);

}  // namespace lumora
