/*
 * Checks a room directory against the test's store by letting two directories, acting as node-a
 * and node-c over one shared link, compete for the same names and codes. The fixture's helpers
 * drive the io context until each callback has answered, so the steps of a test run strictly one
 * after another. What tells the owners apart is the node id given to each directory, not the
 * connection. The tests cover exclusive taking, separate worlds, leases that lapse and release by
 * the owner.
 */
#include "ClusterFixture.h"
#include "net/cluster/RoomDirectory.h"

namespace Net::Cluster {
namespace {

using namespace std::chrono_literals;

const WorldName WORLD{"zentoro", "1.0", "eu"};

class DirectoryTest : public ClusterTest {
 protected:
  // The expectation covers only whether the call got an answer; a name held by another node is a
  // valid false, which the caller judges.
  bool Take(RoomDirectory& directory, const std::string& room, const WorldName& world = WORLD) {
    auto taken = Await<bool>(io, [&](auto done) { directory.TakeName(world, room, done); });
    EXPECT_TRUE(taken.Ok()) << taken.Error;
    return taken.Value;
  }
  bool TakeCode(RoomDirectory& directory, const std::string& code, const std::string& room) {
    auto taken = Await<bool>(io, [&](auto done) { directory.TakeCode(WORLD, code, room, done); });
    EXPECT_TRUE(taken.Ok()) << taken.Error;
    return taken.Value;
  }
  std::optional<RoomPlace> Find(RoomDirectory& directory, const std::string& room, const WorldName& world = WORLD) {
    return Await<std::optional<RoomPlace>>(io, [&](auto done) { directory.FindRoom(world, room, done); }).Value;
  }
  std::optional<RoomPlace> FindCode(RoomDirectory& directory, const std::string& code) {
    return Await<std::optional<RoomPlace>>(io, [&](auto done) { directory.FindCode(WORLD, code, done); }).Value;
  }
};

TEST_F(DirectoryTest, ANameOrACodeBelongsToOneNode) {
  auto link = Connected();
  RoomDirectory a(*link, "node-a");
  RoomDirectory c(*link, "node-c");
  ASSERT_TRUE(Take(a, "room-1"));
  EXPECT_FALSE(Take(c, "room-1"));
  // Taking again what the node already holds succeeds, so a repeated take is not mistaken for a
  // conflict.
  EXPECT_TRUE(Take(a, "room-1"));
  ASSERT_TRUE(TakeCode(a, "K7M2PQ", "room-1"));
  EXPECT_FALSE(TakeCode(c, "K7M2PQ", "room-2"));
  // One code names one room, also on its own node.
  EXPECT_FALSE(TakeCode(a, "K7M2PQ", "room-3"));

  auto place = FindCode(c, "K7M2PQ");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->Node, "node-a");
  EXPECT_EQ(place->Room, "room-1");
  EXPECT_EQ(Find(c, "room-1")->Node, "node-a");
  EXPECT_FALSE(Find(c, "room-9").has_value());
  EXPECT_FALSE(FindCode(c, "AAAAAA").has_value());
}

TEST_F(DirectoryTest, WorldsKeepTheirNamesApart) {
  auto link = Connected();
  RoomDirectory a(*link, "node-a");
  RoomDirectory c(*link, "node-c");
  ASSERT_TRUE(Take(a, "room-1", {"zentoro", "1.0", "eu"}));
  // Each differs in one part.
  const std::vector<WorldName> others = {{"other", "1.0", "eu"}, {"zentoro", "1.1", "eu"}, {"zentoro", "1.0", "us"}};
  // The lookup has to miss before the take: a key that left out one of the three parts would find
  // node-a's room here.
  for (const WorldName& world : others) {
    EXPECT_FALSE(Find(c, "room-1", world).has_value()) << world.AppId << " " << world.AppVersion << " " << world.Region;
    EXPECT_TRUE(Take(c, "room-1", world)) << world.AppId << " " << world.AppVersion << " " << world.Region;
  }
  // A part holding the separator stays one part.
  ASSERT_TRUE(Take(a, "room-1", {"app:1", "2", "eu"}));
  // Joined plainly with colons, both worlds would read app:1:2:eu and share one key.
  EXPECT_FALSE(Find(c, "room-1", {"app", "1:2", "eu"}).has_value());
  EXPECT_TRUE(Take(c, "room-1", {"app", "1:2", "eu"}));
  // Checked last, because c has by now taken room-1 in four other worlds and none of that may have
  // replaced a's entry in this one.
  EXPECT_EQ(Find(c, "room-1")->Node, "node-a");
}

TEST_F(DirectoryTest, LeasesRunOutUnlessRenewed) {
  auto link = Connected();
  RoomDirectory a(*link, "node-a", {.Lease = 1000ms});
  RoomDirectory c(*link, "node-c", {.Lease = 1000ms});
  ASSERT_TRUE(Take(a, "room-1"));
  ASSERT_TRUE(TakeCode(a, "K7M2PQ", "room-1"));
  EXPECT_TRUE(Await<bool>(io, [&](auto done) { a.Renew(WORLD, "room-1", "K7M2PQ", done); }).Value);
  // Another node cannot renew what it does not hold.
  EXPECT_FALSE(Await<bool>(io, [&](auto done) { c.Renew(WORLD, "room-1", "K7M2PQ", done); }).Value);

  // node-a dies and renews no more.
  ASSERT_TRUE(DriveUntil(io, [&] { return !Find(c, "room-1").has_value() && !FindCode(c, "K7M2PQ").has_value(); }));
  // A late renewal must not revive a lapsed lease: it answers false and leaves name and code free,
  // as the two takes by c then show.
  EXPECT_FALSE(Await<bool>(io, [&](auto done) { a.Renew(WORLD, "room-1", "K7M2PQ", done); }).Value);
  EXPECT_TRUE(Take(c, "room-1"));
  EXPECT_TRUE(TakeCode(c, "K7M2PQ", "room-1"));
}

TEST_F(DirectoryTest, AClosedRoomFreesItsNameAndCode) {
  auto link = Connected();
  RoomDirectory a(*link, "node-a");
  RoomDirectory c(*link, "node-c");
  ASSERT_TRUE(Take(a, "room-1"));
  ASSERT_TRUE(TakeCode(a, "K7M2PQ", "room-1"));
  // Another node's release leaves them alone.
  EXPECT_FALSE(Await<bool>(io, [&](auto done) { c.Release(WORLD, "room-1", "K7M2PQ", done); }).Value);
  EXPECT_EQ(FindCode(c, "K7M2PQ")->Node, "node-a");

  EXPECT_TRUE(Await<bool>(io, [&](auto done) { a.Release(WORLD, "room-1", "K7M2PQ", done); }).Value);
  EXPECT_FALSE(Find(c, "room-1").has_value());
  EXPECT_FALSE(FindCode(c, "K7M2PQ").has_value());
  // The freed code may now stand for a different room, which was refused while it still named
  // room-1.
  EXPECT_TRUE(TakeCode(c, "K7M2PQ", "room-2"));
}

}  // namespace
}  // namespace Net::Cluster
