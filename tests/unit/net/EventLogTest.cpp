// The room's event log: seqs in order, the events after a seq, and its two
// bounds, each of which refuses the next event and keeps what it holds.
#include <gtest/gtest.h>

#include "net/server/EventLog.h"

namespace {

namespace pb = zentoro::proto;

// The seq is left unset, since the log gives it out when it appends the event.
pb::Event Text(const std::string& text, std::uint32_t sender = 1) {
  pb::Event event;
  event.set_code(3);
  event.set_sender(sender);
  event.mutable_payload()->set_text_value(text);
  return event;
}

TEST(EventLogTest, EventsGetTheNextSeqAndAreFoundAfterOne) {
  Net::EventLog log;
  for (const char* text : {"a", "b", "c"}) {
    pb::Event event = Text(text);
    ASSERT_TRUE(log.Append(event, false));
  }
  EXPECT_EQ(log.LastSeq(), 3u);
  struct Case {
    std::uint32_t Since;
    std::vector<std::string> Expected;
  };
  // A seq at or past the last one, such as 3 or 9, gives an empty result and no error.
  for (const Case& c : {Case{0, {"a", "b", "c"}}, Case{2, {"c"}}, Case{3, {}}, Case{9, {}}}) {
    std::vector<std::string> after;
    for (const auto& entry : log.After(c.Since)) {
      after.push_back(entry.Event.payload().text_value());
      // The event is already in the list here, so its size is the event's position counted from 1:
      // after 2, "c" must have seq 3.
      EXPECT_EQ(entry.Event.seq(), c.Since + after.size());
    }
    EXPECT_EQ(after, c.Expected) << "after " << c.Since;
  }
}

TEST(EventLogTest, AFullLogRefusesTheNextEventAndKeepsWhatItHolds) {
  struct Case {
    const char* Name;
    std::size_t MaxEvents;
    std::size_t MaxBytes;
    std::size_t Fits;
  };
  pb::Event sized = Text(std::string(100, 'x'));
  // The log counts an event's size with its seq, so the sample needs one too. The small seqs used
  // here all take the same space, which makes every event equally large.
  sized.set_seq(1);
  const std::size_t size = sized.ByteSizeLong();
  // One byte less than four events leaves room for three, while a bound of exactly three events
  // can be filled to the last byte.
  const Case cases[] = {
      {"by count", 4, 1 << 20, 4},
      {"by size", 100, 4 * size - 1, 3},
      {"by size, exactly full", 100, 3 * size, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Net::EventLog log(c.MaxEvents, c.MaxBytes);
    std::size_t kept = 0;
    for (int i = 0; i < 10; ++i) {
      pb::Event event = Text(std::string(100, 'x'));
      if (!log.Append(event, true)) {
        // A refused event comes back without a seq, so no number is lost to it.
        EXPECT_EQ(event.seq(), 0u);
        break;
      }
      ++kept;
    }
    EXPECT_EQ(kept, c.Fits);
    EXPECT_EQ(log.LastSeq(), c.Fits);
    EXPECT_EQ(log.Bytes(), c.Fits * size);
    EXPECT_EQ(log.After(0).size(), c.Fits);
  }
}

}  // namespace
