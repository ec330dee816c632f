// What the receive thread expects of the answer due, from the last answer
// to the same request.
#include "serial/AnswerLengthMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvan {
namespace {

void Send(AnswerLengthMemory& m, const std::string& request) {
  m.Sent(reinterpret_cast<const uint8_t*>(request.data()), static_cast<int>(request.size()));
}

TEST(AnswerLengthMemory, ExpectsTheLengthTheSameRequestWasLastAnsweredWith) {
  AnswerLengthMemory m;
  EXPECT_EQ(m.Expected(), 0);
  Send(m, "~A\r");
  EXPECT_EQ(m.Expected(), 0);  // never answered before
  m.Received(30);
  EXPECT_EQ(m.Expected(), 0);  // answered: nothing due
  Send(m, "~B\r");
  m.Received(20);
  Send(m, "~A\r");
  EXPECT_EQ(m.Expected(), 30);
  m.Received(44);  // answered longer this time
  Send(m, "~B\r");
  EXPECT_EQ(m.Expected(), 20);
  m.Received(0);  // no frame: what was known stays
  Send(m, "~A\r");
  EXPECT_EQ(m.Expected(), 44);
}

TEST(AnswerLengthMemory, FramesWithNoRequestDueTeachNothing) {
  AnswerLengthMemory m;
  Send(m, "~A\r");
  m.Received(30);
  m.Received(18);  // a second frame after the answer
  Send(m, "~A\r");
  EXPECT_EQ(m.Expected(), 30);
  m.Sent(nullptr, 0);  // nothing sent: nothing due
  m.Received(18);
  Send(m, "~A\r");
  EXPECT_EQ(m.Expected(), 30);
}

TEST(AnswerLengthMemory, AFullMemoryStartsAfreshButKeepsTheNewest) {
  AnswerLengthMemory m;
  for (size_t i = 0; i < AnswerLengthMemory::kEntries; ++i) {
    Send(m, "~" + std::to_string(i) + "\r");
    m.Received(20);
  }
  Send(m, "~0\r");
  EXPECT_EQ(m.Expected(), 20);  // full, and still every entry kept
  m.Received(22);               // a known request does not overflow it
  Send(m, "~new\r");
  m.Received(26);
  Send(m, "~new\r");
  EXPECT_EQ(m.Expected(), 26);
  Send(m, "~0\r");
  EXPECT_EQ(m.Expected(), 0);
}

}  // namespace
}  // namespace zelvan
