// The profile file: one TProfile as a small XML document (docs/profile-format.md describes it).
// This file is the only place that knows the element and attribute names.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "base/records.h"

namespace lumora::profilestore {

// The version this code writes; files of a greater version are refused, not guessed at.
inline constexpr int kProfileFileVersion = 1;

// Files larger than this are not profiles of ours and are not read into memory.
inline constexpr qint64 kMaxProfileFileSize = qint64(4) << 20;

// Empty when the records are consistent enough to store; otherwise why not.
QString CheckProfile(const TProfile& Profile);

// The document for Profile, which CheckProfile must have passed. False when a string holds a
// character that XML cannot carry (the document would not read back the same).
bool WriteProfileXml(const TProfile& Profile, QByteArray& Out);

// Reads one document. False, with Error set, when it is not a well-formed profile document of a
// version this code knows or a value in it is malformed or out of range. Attributes that are
// missing keep the records' defaults; elements and attributes that are not known are ignored.
bool ReadProfileXml(QByteArrayView Data, TProfile& Out, QString& Error);

}  // namespace lumora::profilestore
