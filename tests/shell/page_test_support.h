// Helpers of the module page tests: finding a page's controls by name and counting its notices.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace lumora::test {

// The control of that type and name on a page; a test failure and null when there is none.
template <typename T>
T* FindControl(const QWidget& Page, const char* Name) {
  T* Control = Page.findChild<T*>(QString::fromLatin1(Name));
  EXPECT_NE(Control, nullptr) << Name;
  return Control;
}

// Adds one to Count every time the page sends Signal.
template <typename TPage, typename TSignal>
void CountNotices(TPage& Page, TSignal Signal, int& Count) {
  QObject::connect(&Page, Signal, [&Count] { ++Count; });
}

}  // namespace lumora::test
