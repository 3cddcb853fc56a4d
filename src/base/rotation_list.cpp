/*
 * Keeps per-file rotation angles in a TRotateInfoList, found by a linear, exact-match search on
 * the file name. IndexOfRotation is the shared lookup; it returns the entry count when a name is
 * absent, and the other functions compare against the list size to tell a hit from that case.
 */
#include "base/rotation_list.h"

#include "base/rounding.h"

namespace lumora {

void AddRotation(TRotateInfoList& List, const QString& FileName, float Angle) {
  const qsizetype Index = IndexOfRotation(List, FileName);
  if (Index == List.InfoList.size()) {
    List.InfoList.append(TRotateInfo{FileName, Angle});
    return;
  }
  float& Stored = List.InfoList[Index].Rotate;
  Stored += Angle;
  // Fractions survive until the sum wraps: 350 + 20 gives 370, rounded 370 % 360 = 10; 359.6 + 0.5
  // gives 360.1, which rounds to 360 and wraps to 0.
  if (Stored >= 360) Stored = static_cast<float>(RoundHalfEven(Stored) % 360);
}

float GetRotation(const TRotateInfoList& List, const QString& FileName) {
  const qsizetype Index = IndexOfRotation(List, FileName);
  return Index < List.InfoList.size() ? List.InfoList.at(Index).Rotate : 0.0f;
}

void RemoveRotation(TRotateInfoList& List, const QString& FileName) {
  const qsizetype Index = IndexOfRotation(List, FileName);
  if (Index < List.InfoList.size()) List.InfoList.removeAt(Index);
}

void ClearRotations(TRotateInfoList& List) {
  List.InfoList.clear();
}

qsizetype IndexOfRotation(const TRotateInfoList& List, const QString& FileName) {
  const qsizetype Count = List.InfoList.size();
  for (qsizetype I = 0; I < Count; ++I) {
    if (List.InfoList.at(I).FileName == FileName) return I;
  }
  return Count;
}

}  // namespace lumora
