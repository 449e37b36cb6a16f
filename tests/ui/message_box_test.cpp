/*
 * Checks AfxMessageBox through its presenter seam: a recording presenter gets boxes from any
 * thread, logs each box's text and type, and answers from a queue. With no presenter, each box
 * type gets a fixed default answer.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/message_box.h"
#include "support/recorded_boxes.h"

namespace tevra {
namespace {

TEST(MessageBox, RecordsTextAndAnswersFromAnyThread) {
  test::RecordedBoxes boxes;
  boxes.Answer(IDYES);
  int answer = 0;
  std::thread worker([&] { answer = AfxMessageBox("文本尚未存盘,是否继续?", MB_YESNO); });
  worker.join();
  EXPECT_EQ(answer, IDYES);
  EXPECT_EQ(AfxMessageBox("通讯结束"), IDOK);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "文本尚未存盘,是否继续?");
  EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO);
}

TEST(MessageBox, DefaultAnswersWithoutPresenter) {
  // An empty presenter stands for none. The returned presenter is restored at the end so later
  // tests keep theirs.
  auto previous = SetMessageBoxPresenter({});
  EXPECT_EQ(AfxMessageBox("x", MB_YESNO), IDNO);
  EXPECT_EQ(AfxMessageBox("x", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(AfxMessageBox("x"), IDOK);
  SetMessageBoxPresenter(previous);
}

}  // namespace
}  // namespace tevra
