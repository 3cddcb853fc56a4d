/*
 * Maps each ErrorKind to a short lower-case name for messages, and gives an empty string for a
 * value outside the enum.
 */
#include "imaging/error.h"

namespace lumora::imaging {

QString errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::CannotOpen:
      return QStringLiteral("cannot open");
    case ErrorKind::Corrupt:
      return QStringLiteral("corrupt");
    case ErrorKind::Unsupported:
      return QStringLiteral("unsupported");
    case ErrorKind::TooLarge:
      return QStringLiteral("too large");
    case ErrorKind::Aborted:
      return QStringLiteral("aborted");
  }
  return {};
}

}  // namespace lumora::imaging
