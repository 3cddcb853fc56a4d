// QString and QStringList print as text in failure messages.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QStringList& List, std::ostream* Os) {
  *Os << '{';
  for (qsizetype I = 0; I < List.size(); ++I)
    *Os << (I ? ", \"" : "\"") << List.at(I).toStdString() << '"';
  *Os << '}';
}
