/*
 * Checks the link to the store: replies match their commands, a lost or silent store shows up as
 * LinkDown replies, and the link recovers by itself. Handlers run on the fixture's io context, so
 * a test sends a command and then drives the context until a reply or a state is there. Several
 * tests stop, freeze or restart the server process to cause the failures, and some build a
 * StoreLink by hand to watch it before it is connected.
 */
#include <signal.h>

#include <vector>

#include "ClusterFixture.h"
#include "net/cluster/StoreScript.h"

namespace Net::Cluster {
namespace {

using Kind = StoreReply::Kind;

class StoreLinkTest : public ClusterTest {};

TEST_F(StoreLinkTest, CommandsGetTheirAnswers) {
  auto link = Connected();
  // Arguments travel as they are: spaces, line ends and NUL bytes included.
  const std::string odd("a key\r\nwith\0bytes", 17);
  struct Case {
    std::vector<std::string> command;
    Kind kind;
    std::string text;
    long long integer;
  };
  // The order matters: each GET that finds a value relies on the SET before it, and the second
  // INCR gives 2 because the first gave 1.
  const std::vector<Case> cases = {
      {{"SET", "greeting", "hello"}, Kind::Status, "OK", 0},
      {{"GET", "greeting"}, Kind::Text, "hello", 0},
      {{"GET", "nothing"}, Kind::Nil, "", 0},
      {{"INCR", "count"}, Kind::Integer, "", 1},
      {{"INCR", "count"}, Kind::Integer, "", 2},
      {{"SET", odd, odd}, Kind::Status, "OK", 0},
      {{"GET", odd}, Kind::Text, odd, 0},
      {{"NOSUCHCOMMAND"}, Kind::Error, "", 0},
  };
  for (const Case& c : cases) {
    StoreReply reply = Ask(*link, c.command);
    EXPECT_EQ(reply.Type, c.kind) << c.command[0] << ": " << reply.Text;
    if (c.kind == Kind::Integer) {
      EXPECT_EQ(reply.Integer, c.integer);
    }
    // The wording of an error belongs to the server, so only its kind is checked.
    if (c.kind != Kind::Error) {
      EXPECT_EQ(reply.Text, c.text) << c.command[0];
    }
  }
  Ask(*link, {"RPUSH", "list", "a", "b"});
  StoreReply list = Ask(*link, {"LRANGE", "list", "0", "-1"});
  ASSERT_EQ(list.Type, Kind::Array);
  ASSERT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(list.Items[1].Text, "b");
  // A lower bound, since the link has carried more commands than the table holds.
  EXPECT_GE(link->Latency().Answered, cases.size());
}

TEST_F(StoreLinkTest, ManyCommandsInFlightAnswerInOrder) {
  auto link = Connected();
  std::vector<long long> answers;
  // All 500 go out before the context is driven, so they are pending together. INCR answers with
  // its own turn, so answers[i] == i + 1 shows that nothing changed places.
  for (int i = 0; i < 500; ++i) {
    link->Send({"INCR", "n"}, [&answers](StoreReply reply) { answers.push_back(reply.Integer); });
  }
  ASSERT_TRUE(DriveUntil(io, [&] { return answers.size() == 500; }));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(answers[i], i + 1);
}

TEST_F(StoreLinkTest, ABrokenConnectionIsReportedAndComesBack) {
  // The long command timeout makes sure that the blocked command ends by the lost connection and
  // not by running out of time.
  auto link = Connected({.CommandTimeout = std::chrono::milliseconds(30000),
                         .FirstRetry = std::chrono::milliseconds(20),
                         .LongestRetry = std::chrono::milliseconds(200)});
  std::vector<LinkState> states;
  // Registered once the link is connected, so the first state recorded is the loss.
  link->WhenStateChanges([&states](LinkState state) { states.push_back(state); });

  // A blocking pop stays in flight until the store dies.
  std::optional<StoreReply> blocked;
  // A timeout of 0 lets BLPOP wait without limit, and nothing is ever pushed to this list.
  link->Send({"BLPOP", "never", "0"}, [&blocked](StoreReply reply) { blocked = std::move(reply); });
  int port = redis->Port();
  redis->Stop();
  ASSERT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Unreachable; }));
  ASSERT_TRUE(DriveUntil(io, [&] { return blocked.has_value(); }));
  EXPECT_EQ(blocked->Type, Kind::LinkDown);

  // While down, a command fails without waiting: its handler runs at the
  // context's next turn, never inside the call.
  std::optional<StoreReply> refused;
  link->Send({"PING"}, [&refused](StoreReply reply) { refused = std::move(reply); });
  EXPECT_FALSE(refused.has_value());
  // Earlier driving may have left the context stopped, and poll would then return without running
  // the handler. poll itself runs only what is ready and does not wait.
  io.restart();
  io.poll();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->Type, Kind::LinkDown);
  EXPECT_NE(refused->Text.find("unreachable"), std::string::npos) << refused->Text;

  ASSERT_TRUE(redis->Start(port)) << redis->Error();
  ASSERT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Connected; })) << link->LastError();
  EXPECT_EQ(Ask(*link, {"SET", "after", "1"}).Type, Kind::Status);
  // Failed retries in between add nothing: one loss and one return are reported.
  EXPECT_EQ(states, (std::vector<LinkState>{LinkState::Unreachable, LinkState::Connected}));
}

TEST_F(StoreLinkTest, AFrozenStoreCountsAsUnreachableUntilItThaws) {
  auto link = Connected({.ConnectTimeout = std::chrono::milliseconds(500),
                         .CommandTimeout = std::chrono::milliseconds(500),
                         .FirstRetry = std::chrono::milliseconds(20),
                         .LongestRetry = std::chrono::milliseconds(200)});
  // A stopped process keeps its sockets open, and the kernel still completes new connections for
  // it, so only the timeouts can show that nobody answers.
  redis->Signal(SIGSTOP);
  std::optional<StoreReply> stuck;
  link->Send({"PING"}, [&stuck](StoreReply reply) { stuck = std::move(reply); });
  ASSERT_TRUE(DriveUntil(io, [&] { return stuck.has_value(); }));
  EXPECT_EQ(stuck->Type, Kind::LinkDown);
  EXPECT_EQ(link->State(), LinkState::Unreachable);
  // New tries connect to the frozen process and get no answer either.
  DriveUntil(io, [] { return false; }, std::chrono::milliseconds(1200));
  EXPECT_EQ(link->State(), LinkState::Unreachable);

  redis->Signal(SIGCONT);
  ASSERT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Connected; })) << link->LastError();
  EXPECT_EQ(Ask(*link, {"PING"}).Text, "PONG");
}

TEST_F(StoreLinkTest, AStoreThatIsNotThereLeavesTheLinkUnreachable) {
  int port = redis->Port();
  redis->Stop();
  // Uses the port of the server just stopped, so that nothing should be listening there.
  StoreLink link(io, {"127.0.0.1", port, 0});
  EXPECT_EQ(link.State(), LinkState::Connecting);
  link.Start();
  ASSERT_TRUE(DriveUntil(io, [&] { return link.State() == LinkState::Unreachable; }));
  EXPECT_NE(link.LastError().find("cannot connect"), std::string::npos) << link.LastError();
}

TEST_F(StoreLinkTest, AHostNameServesAsWellAsAnAddress) {
  StoreLink byName(io, {"localhost", redis->Port(), 0});
  byName.Start();
  // Start decides nothing by itself; the outcome comes only once the context is driven.
  EXPECT_EQ(byName.State(), LinkState::Connecting);
  ASSERT_TRUE(DriveUntil(io, [&] { return byName.State() == LinkState::Connected; })) << byName.LastError();
  EXPECT_EQ(Ask(byName, {"PING"}).Text, "PONG");
}

TEST_F(StoreLinkTest, TheAddressChoosesTheDatabase) {
  StoreLink third(io, Address(3));
  third.Start();
  ASSERT_TRUE(DriveUntil(io, [&] { return third.State() == LinkState::Connected; })) << third.LastError();
  // On a different database of the same server, so the key set through third must be missing here.
  auto first = Connected();
  Ask(third, {"SET", "where", "three"});
  EXPECT_EQ(Ask(*first, {"GET", "where"}).Type, Kind::Nil);
  EXPECT_EQ(Ask(third, {"GET", "where"}).Text, "three");

  // A database the store does not have is refused, and said so.
  StoreLink missing(io, Address(999));
  missing.Start();
  ASSERT_TRUE(DriveUntil(io, [&] { return missing.State() == LinkState::Unreachable; }));
  EXPECT_NE(missing.LastError().find("refused"), std::string::npos) << missing.LastError();
}

TEST_F(StoreLinkTest, AScriptRunsAgainAfterTheStoreForgetsIt) {
  auto link = Connected();
  const StoreScript script("return redis.call('INCRBY', KEYS[1], ARGV[1])");
  auto run = [&] {
    std::optional<StoreReply> reply;
    script.Run(*link, {"total"}, {"5"}, [&reply](StoreReply answer) { reply = std::move(answer); });
    EXPECT_TRUE(DriveUntil(io, [&] { return reply.has_value(); }));
    return reply.value_or(StoreReply::Down("none"));
  };
  EXPECT_EQ(run().Integer, 5);
  EXPECT_EQ(Ask(*link, {"SCRIPT", "EXISTS", script.Digest()}).Items.at(0).Integer, 1);
  // Makes the server forget the script, so its digest alone no longer runs it.
  Ask(*link, {"SCRIPT", "FLUSH"});
  // Recovering must apply the script once only: 5 + 5 = 10, where running it twice would give 15.
  EXPECT_EQ(run().Integer, 10);
  EXPECT_EQ(run().Integer, 15);
}

}  // namespace
}  // namespace Net::Cluster
