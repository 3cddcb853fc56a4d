// The per-file rotation list: at most one entry per file path (exact, case-sensitive match),
// holding the accumulated angle in degrees, positive counter-clockwise.
#pragma once

#include "base/records.h"

#include <QString>

namespace lumora {

// Adds Angle to the file's entry (creating it). A sum of 360 or more is replaced by its rounded
// value modulo 360; negative sums are kept as they are (-360, -450 ...).
void AddRotation(TRotateInfoList& List, const QString& FileName, float Angle);
// The stored angle, 0 for a file without an entry.
float GetRotation(const TRotateInfoList& List, const QString& FileName);
void RemoveRotation(TRotateInfoList& List, const QString& FileName);
void ClearRotations(TRotateInfoList& List);
// Index of the file's entry, or the entry count when it has none.
qsizetype IndexOfRotation(const TRotateInfoList& List, const QString& FileName);

}  // namespace lumora
