// The frame's own panels: the convert picture's three looks, the tip over the empty list, and
// the destination controls of the convert panel.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "scripted_message_service.h"
#include "shell/image_list_panel.h"
#include "shell/panels/convert_panel.h"
#include "shell/panels/convert_picture.h"

namespace lumora {
namespace {

void Press(QWidget& Widget, QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
  // A release reports no held buttons, as Qt does once the button is up; the global position is
  // mapped from the widget so the event is consistent.
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button;
  QMouseEvent Event(Type, At, Widget.mapToGlobal(At), Button, Held, Qt::NoModifier);
  QCoreApplication::sendEvent(&Widget, &Event);
}

void Enter(QWidget& Widget) {
  // Delivered straight to the widget, so the hover look is set without a real pointer.
  QEnterEvent Event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&Widget, &Event);
}

void Leave(QWidget& Widget) {
  QEvent Event(QEvent::Leave);
  QCoreApplication::sendEvent(&Widget, &Event);
}

// ImageIndex gives the look: 0 is normal, 1 is hover and 2 is pressed. A press released at (200,
// 200), outside the picture, returns to 0 and emits no click.
TEST(ConvertPicture, ShowsHoverAndPressedLooksAndClicksOnlyWhenReleasedOverIt) {
  TConvertPicture Picture;
  QSignalSpy Clicks(&Picture, &TConvertPicture::clicked);
  EXPECT_EQ(Picture.ImageIndex(), 0);
  Enter(Picture);
  EXPECT_EQ(Picture.ImageIndex(), 1);
  Press(Picture, QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(Picture.ImageIndex(), 2);
  Press(Picture, QEvent::MouseButtonRelease, {10, 10});
  EXPECT_EQ(Picture.ImageIndex(), 1);
  EXPECT_EQ(Clicks.count(), 1);
  // Pressed, then released outside: the normal look and no conversion.
  Press(Picture, QEvent::MouseButtonPress, {10, 10});
  Press(Picture, QEvent::MouseButtonRelease, {200, 200});
  EXPECT_EQ(Picture.ImageIndex(), 0);
  EXPECT_EQ(Clicks.count(), 1);
  Enter(Picture);
  // Enter followed by Leave ends on the normal look.
  Leave(Picture);
  EXPECT_EQ(Picture.ImageIndex(), 0);
  // Other buttons do nothing.
  Press(Picture, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
  Press(Picture, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton);
  EXPECT_EQ(Clicks.count(), 1);
}

// The picture is a real button: reached with Tab, pressed with Space, Return or Enter, and a
// button to screen readers.
TEST(ConvertPicture, IsAButtonForTheKeyboardAndScreenReaders) {
  TConvertPicture Picture;
  QSignalSpy Clicks(&Picture, &TConvertPicture::clicked);
  EXPECT_EQ(Picture.focusPolicy(), Qt::StrongFocus);
  for (const Qt::Key Key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    const int Before = Clicks.count();
    QTest::keyClick(&Picture, Key);
    // The click may arrive after keyClick returns, so the test polls and then expects exactly one
    // more for each key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Clicks.count() == Before + 1; })) << Key;
  }
  QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(&Picture);
  ASSERT_NE(Accessible, nullptr);
  EXPECT_EQ(Accessible->role(), QAccessible::Button);
  // The accessible name is "Convert", so a screen reader announces the picture as a Convert
  // button.
  EXPECT_EQ(Accessible->text(QAccessible::Name), "Convert");
}

TEST(ImageListPanel, AnyPartOfTheTipAddsImagesButTheFrameOnlyWithTheLeftButton) {
  TImageListPanel Panel;
  Panel.resize(600, 400);
  QSignalSpy Requests(&Panel, &TImageListPanel::AddImagesRequested);
  struct Case {
    const char* Widget;
    Qt::MouseButton Button;
    bool Adds;
  };
  // The outer frame shp_dragTip adds images only with the left button, while its inner parts take
  // any button; for example, a middle press on lbl_tip2 still adds.
  const Case Cases[] = {
      {"shp_dragTip", Qt::LeftButton, true}, {"shp_dragTip", Qt::RightButton, false},
      {"pl_tip", Qt::LeftButton, true},      {"img_tip", Qt::LeftButton, true},
      {"lbl_tip1", Qt::LeftButton, true},    {"lbl_tip2", Qt::MiddleButton, true},
  };
  for (const Case& C : Cases) {
    auto* Target = Panel.findChild<QWidget*>(C.Widget);
    ASSERT_TRUE(Target) << C.Widget;
    const int Before = Requests.count();
    Press(*Target, QEvent::MouseButtonPress, {2, 2}, C.Button);
    // The difference in the count catches both a missing request and a doubled one.
    EXPECT_EQ(Requests.count() - Before, C.Adds ? 1 : 0) << C.Widget << " " << int(C.Button);
  }
  EXPECT_EQ(Panel.findChild<QLabel*>("lbl_tip1")->text(), "Click here  to add images");
  EXPECT_EQ(Panel.findChild<QLabel*>("lbl_tip2")->text(), "or drag'n'drop your images here ");
  Panel.ShowAddTip(false);
  EXPECT_FALSE(Panel.AddTipShown());
}

TEST(ConvertPanel, SourceFolderOptionDisablesTheDestinationControls) {
  TConvertPanel Panel;
  auto* Box = Panel.findChild<QComboBox*>("cbb_desFolder");
  auto* Open = Panel.findChild<QPushButton*>("btn_openDir");
  auto* Browse = Panel.findChild<QPushButton*>("btn_Browse");
  auto* Original = Panel.findChild<QCheckBox*>("cb_originalFolder");
  ASSERT_TRUE(Box && Open && Browse && Original);
  // Open needs some destination text, so it starts disabled and turns on once "/tmp" is set.
  EXPECT_FALSE(Open->isEnabled());  // nothing typed yet
  Panel.SetDestinationText("/tmp");
  EXPECT_TRUE(Open->isEnabled());
  // Saving beside the sources disables the box, Browse and Open; unticking enables the box again
  // and, since text is present, Open too.
  Original->setChecked(true);
  EXPECT_FALSE(Box->isEnabled());
  EXPECT_FALSE(Browse->isEnabled());
  EXPECT_FALSE(Open->isEnabled());
  Original->setChecked(false);
  EXPECT_TRUE(Box->isEnabled());
  EXPECT_TRUE(Open->isEnabled());
  // A one-document job cannot save beside its sources: the option is cleared and disabled.
  Original->setChecked(true);
  // Disabling the option also unticks it, which enables the destination box again.
  Panel.EnableSourceFolderOption(false);
  EXPECT_FALSE(Original->isChecked());
  EXPECT_FALSE(Original->isEnabled());
  EXPECT_TRUE(Box->isEnabled());
  Panel.EnableSourceFolderOption(true);
  EXPECT_TRUE(Original->isEnabled());
}

TEST(ConvertPanel, OpenNamesAMissingDestination) {
  test::ScriptedMessageService Messages;
  TScopedMessageService Installed(Messages);
  QTemporaryDir Dir;
  TConvertPanel Panel;
  // For a missing folder the panel shows exactly one message and opens nothing.
  Panel.SetDestinationText(Dir.filePath("missing"));
  Panel.OpenDesFolderClick();
  EXPECT_EQ(Messages.Texts(), QStringList({"The destination folder does't exist."}));
  EXPECT_TRUE(Messages.Opened.isEmpty());
  Panel.SetDestinationText(Dir.path());
  Panel.OpenDesFolderClick();
  // An existing folder is opened as a local file URL through the message service.
  EXPECT_EQ(Messages.Opened, QList<QUrl>({QUrl::fromLocalFile(Dir.path())}));
}

TEST(ConvertPanel, HistoryKeepsItsOrderAndTheTypedText) {
  TConvertPanel Panel;
  Panel.SetDestinationText("/typed");
  // The history keeps the order it was given, not a sorted one, and setting it does not replace
  // the text already typed.
  Panel.SetDestinationHistory({"/b", "/a"});
  EXPECT_EQ(Panel.DestinationHistory(), QStringList({"/b", "/a"}));
  EXPECT_EQ(Panel.DestinationText(), "/typed");
}

}  // namespace
}  // namespace lumora
