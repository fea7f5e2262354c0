/*
 * Checks the queue through which nodes match waiting players across one store. A player is added
 * by its own node and taken by another, either in two steps (Claim, then Confirm) or in one
 * (Pair); its own node then collects the pairing with TakePairings. A claim can also end by
 * release, withdrawal or a lapsed lease. Each TestNode plays one process and must be registered
 * before it can add players. All tests but the last run their nodes in turn on the fixture's
 * context; the last races two nodes on threads of their own.
 */
#include <future>
#include <map>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>

#include "ClusterFixture.h"
#include "net/cluster/NodeRegistry.h"
#include "net/cluster/SharedQueue.h"

namespace Net::Cluster {
namespace {

using namespace std::chrono_literals;

// The queue the helpers use by default; its sorted set in the store is
// zentoro:queue:zentoro:1.0:eu:dropfour.
const QueueName DROP_FOUR{{"zentoro", "1.0", "eu"}, "dropfour"};

// One node of the cluster: its link, its entry in the registry, its view
// of the queues.
struct TestNode {
  // Starts the link but not the registry, so an entry comes from an explicit Refresh, and the 60 s
  // expiry keeps it alive through a test without any beat.
  TestNode(boost::asio::io_context& io, StoreAddress address, const std::string& id, QueueSettings settings = {})
      : link(io, address),
        registry(io, link, {id, id + ":7000", "1.0"}, {.Beat = 1000ms, .Expiry = 60000ms}),
        queue(link, id, registry.Instance(), settings) {
    link.Start();
  }
  // The order of these members matters: the registry is built on the link, and the queue on the
  // link and the registry's Instance(). Destruction runs the other way, so the link goes last.
  StoreLink link;
  NodeRegistry registry;
  SharedQueue queue;
};

// A context run on a thread of its own until stopped.
class Running {
 public:
  // restart clears the stopped state that earlier driving may have left in the context; without it
  // run could return at once.
  explicit Running(boost::asio::io_context& io)
      : io(io), thread([&io] {
          io.restart();
          io.run();
        }) {}
  ~Running() { Stop(); }
  // May run twice, once by hand and once from the destructor; the joinable check keeps the second
  // call from joining again.
  void Stop() {
    io.stop();
    if (thread.joinable()) thread.join();
  }

 private:
  boost::asio::io_context& io;
  std::thread thread;
};

class SharedQueueTest : public ClusterTest {
 protected:
  // Returns after the link is connected and the entry written, because Add is refused for a node
  // that is not registered.
  std::unique_ptr<TestNode> Node(const std::string& id, QueueSettings settings = {}) {
    auto node = std::make_unique<TestNode>(io, Address(), id, settings);
    EXPECT_TRUE(DriveUntil(io, [&] { return node->link.State() == LinkState::Connected; }));
    EXPECT_TRUE(Await<bool>(io, [&](auto done) { node->registry.Refresh(done); }).Ok());
    return node;
  }
  // Returns the id of the new entry, by which Withdraw, claims and pairings name this waiting
  // player.
  std::string Add(TestNode& node, const std::string& player, const QueueName& queue = DROP_FOUR) {
    auto added = Await<std::string>(io, [&](auto done) { node.queue.Add(queue, player, done); });
    EXPECT_TRUE(added.Ok()) << added.Error;
    return added.Value;
  }
  // An empty optional is a valid answer, meaning that there is nothing this node may take; only a
  // failed call trips the expectation.
  std::optional<QueueClaim> Claim(TestNode& node, const QueueName& queue = DROP_FOUR) {
    auto claimed = Await<std::optional<QueueClaim>>(io, [&](auto done) { node.queue.Claim(queue, done); });
    EXPECT_TRUE(claimed.Ok()) << claimed.Error;
    return claimed.Value;
  }
  bool Confirm(TestNode& node, const QueueClaim& claim, const std::string& note = "room") {
    auto confirmed = Await<bool>(io, [&](auto done) { node.queue.Confirm(claim, note, done); });
    EXPECT_TRUE(confirmed.Ok()) << confirmed.Error;
    return confirmed.Value;
  }
  std::optional<RemotePairing> Pair(TestNode& node, const std::string& note = "room") {
    auto paired = Await<std::optional<RemotePairing>>(io, [&](auto done) { node.queue.Pair(DROP_FOUR, note, done); });
    EXPECT_TRUE(paired.Ok()) << paired.Error;
    return paired.Value;
  }
  // Takes and does not just read: a pairing returned here is not returned by the next call.
  std::vector<Pairing> Pairings(TestNode& node) {
    auto taken = Await<std::vector<Pairing>>(io, [&](auto done) { node.queue.TakePairings(done); });
    EXPECT_TRUE(taken.Ok()) << taken.Error;
    return taken.Value;
  }
  // Lists the players of all nodes, oldest first, leaving out those under a claim or already
  // paired.
  std::vector<std::string> Waiting(TestNode& node, const QueueName& queue = DROP_FOUR) {
    auto waiting = Await<std::vector<WaitingPlayer>>(io, [&](auto done) { node.queue.Waiting(queue, done); });
    EXPECT_TRUE(waiting.Ok()) << waiting.Error;
    std::vector<std::string> players;
    for (const WaitingPlayer& player : waiting.Value) players.push_back(player.Player);
    return players;
  }
  static void ExpectPairing(const Pairing& pairing, const std::string& entry, const std::string& player,
                            const std::string& claimer, const std::string& note) {
    EXPECT_EQ(pairing.Entry, entry);
    EXPECT_EQ(pairing.Player, player);
    EXPECT_EQ(pairing.Claimer, claimer);
    EXPECT_EQ(pairing.Note, note);
  }
  Withdrawal Withdraw(TestNode& node, const std::string& entry) {
    return Await<Withdrawal>(io, [&](auto done) { node.queue.Withdraw(entry, done); }).Value;
  }
};

TEST_F(SharedQueueTest, AClaimTakesTheOldestPlayerOfAnotherNode) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  // The order of adding is the order of waiting: ann, bob, amy. The last two players differ in
  // queue name or region and must not turn up in any claim below.
  Add(*a, "ann");
  Add(*b, "bob");
  Add(*a, "amy");
  Add(*a, "ann-tictactoe", {DROP_FOUR.World, "tictactoe"});
  Add(*a, "ann-elsewhere", {{"zentoro", "1.0", "us"}, "dropfour"});

  auto first = Claim(*b);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Waiting.Player, "ann");
  EXPECT_EQ(first->Waiting.Node, "node-a");
  // node-a passes over its own amy, older than nothing else it may take.
  auto ofB = Claim(*a);
  ASSERT_TRUE(ofB.has_value());
  EXPECT_EQ(ofB->Waiting.Player, "bob");
  // ann is already claimed and bob is node-b's own, which leaves amy.
  EXPECT_EQ(Claim(*b)->Waiting.Player, "amy");
  EXPECT_FALSE(Claim(*b).has_value());
  EXPECT_FALSE(Claim(*a).has_value());
  EXPECT_EQ(Waiting(*a, {DROP_FOUR.World, "tictactoe"}), (std::vector<std::string>{"ann-tictactoe"}));
}

TEST_F(SharedQueueTest, AConfirmedClaimIsHandedToThePlayersNodeOnce) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  std::string entry = Add(*a, "ann");
  auto claim = Claim(*b);
  ASSERT_TRUE(claim.has_value());
  EXPECT_EQ(claim->Waiting.Entry, entry);
  ASSERT_TRUE(Confirm(*b, *claim, "room-7"));
  // The first confirmation used the claim up, so a second one answers false and the player is not
  // handed over twice.
  EXPECT_FALSE(Confirm(*b, *claim, "room-7"));
  EXPECT_TRUE(Waiting(*a).empty());
  // AlreadyPaired differs from NotFound, so the player's node can tell a pairing it has yet to
  // collect from an entry that does not exist.
  EXPECT_EQ(Withdraw(*a, entry), Withdrawal::AlreadyPaired);

  auto pairings = Pairings(*a);
  ASSERT_EQ(pairings.size(), 1u);
  ExpectPairing(pairings[0], entry, "ann", "node-b", "room-7");
  // The first call emptied node-a's list. node-b made the claim itself and gets no pairing for it.
  EXPECT_TRUE(Pairings(*a).empty());
  EXPECT_TRUE(Pairings(*b).empty());
}

TEST_F(SharedQueueTest, APairingClaimsAndConfirmsInOneStepAndNamesWhereThePlayersNodeIs) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  std::string ann = Add(*a, "ann");
  Add(*b, "bob");
  std::string amy = Add(*a, "amy");

  auto first = Pair(*b, "room-7");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Waiting.Entry, ann);
  EXPECT_EQ(first->Waiting.Node, "node-a");
  // The address comes from node-a's registry entry, where TestNode sets it to the id followed by
  // :7000.
  EXPECT_EQ(first->Address, "node-a:7000");
  // Paired at once: not waiting, not claimable, not withdrawable.
  EXPECT_EQ(Waiting(*a), (std::vector<std::string>{"bob", "amy"}));
  EXPECT_EQ(Withdraw(*a, ann), Withdrawal::AlreadyPaired);
  // bob has waited longer than amy but belongs to node-b itself, so its next pairing passes over
  // him.
  EXPECT_EQ(Pair(*b)->Waiting.Entry, amy);
  EXPECT_FALSE(Pair(*b).has_value());
  EXPECT_FALSE(Claim(*b).has_value());

  auto pairings = Pairings(*a);
  ASSERT_EQ(pairings.size(), 2u);
  // Pairings come out in the order they were made, each with its own note; the second was made
  // with the helper's default.
  ExpectPairing(pairings[0], ann, "ann", "node-b", "room-7");
  ExpectPairing(pairings[1], amy, "amy", "node-b", "room");
  EXPECT_TRUE(Pairings(*a).empty());
  // Passed over by his own node, bob is still there for node-a.
  EXPECT_EQ(Pair(*a)->Waiting.Player, "bob");
}

TEST_F(SharedQueueTest, AClaimNeverConfirmedPutsThePlayerBackAtItsPlace) {
  QueueSettings shortLease{.ClaimLease = 300ms};
  auto a = Node("node-a", shortLease);
  auto b = Node("node-b", shortLease);
  auto c = Node("node-c", shortLease);
  Add(*a, "ann");
  Add(*a, "amy");
  // Kept beyond its lease, to be confirmed too late further down.
  auto lapsed = Claim(*b);
  ASSERT_TRUE(lapsed.has_value());
  EXPECT_EQ(Waiting(*a), (std::vector<std::string>{"amy"}));
  // node-b dies here: it neither confirms nor lets go.

  ASSERT_TRUE(DriveUntil(io, [&] { return Waiting(*a) == std::vector<std::string>{"ann", "amy"}; }));
  // ann returned to the place ahead of amy, so the oldest claimable player is ann again and not
  // amy.
  auto again = Claim(*c);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->Waiting.Player, "ann");
  // The lapsed claim must fail without harming the newer one on the same player, which the next
  // line confirms.
  EXPECT_FALSE(Confirm(*b, *lapsed));
  EXPECT_TRUE(Confirm(*c, *again));
  auto pairings = Pairings(*a);
  ASSERT_EQ(pairings.size(), 1u);
  EXPECT_EQ(pairings[0].Claimer, "node-c");
}

TEST_F(SharedQueueTest, ALapsedClaimConfirmedLateGoesBackAtOnce) {
  auto a = Node("node-a", {.ClaimLease = 200ms});
  auto b = Node("node-b", {.ClaimLease = 200ms});
  Add(*a, "ann");
  auto claim = Claim(*b);
  ASSERT_TRUE(claim.has_value());
  // Waits past the lease without anything on the queue looking at it.
  DriveUntil(io, [] { return false; }, 400ms);
  EXPECT_FALSE(Confirm(*b, *claim));
  // Asks the store directly and before Waiting, since a call on the queue could itself put the
  // lapsed player back and hide whether Confirm did.
  EXPECT_EQ(Ask(b->link, {"ZCARD", "zentoro:queue:zentoro:1.0:eu:dropfour"}).Integer, 1);
  EXPECT_EQ(Waiting(*a), (std::vector<std::string>{"ann"}));
}

TEST_F(SharedQueueTest, ReleasingAndWithdrawing) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  std::string ann = Add(*a, "ann");
  std::string amy = Add(*a, "amy");

  // The claimer lets go: the player is first again at once.
  auto claim = Claim(*b);
  ASSERT_TRUE(claim.has_value());
  // Runs under the default lease: the player is back because of the release, not because time ran
  // out.
  EXPECT_TRUE(Await<bool>(io, [&](auto done) { b->queue.Release(*claim, done); }).Value);
  EXPECT_EQ(Waiting(*a), (std::vector<std::string>{"ann", "amy"}));

  // The player leaves while claimed: the claimer cannot confirm it.
  claim = Claim(*b);
  EXPECT_EQ(Withdraw(*a, ann), Withdrawal::Withdrawn);
  EXPECT_FALSE(Confirm(*b, *claim));
  // Only the player's own node withdraws it.
  EXPECT_EQ(Withdraw(*b, amy), Withdrawal::NotFound);
  EXPECT_EQ(Withdraw(*a, amy), Withdrawal::Withdrawn);
  // The first withdrawal removed the entry, so a repeat answers NotFound and not AlreadyPaired.
  EXPECT_EQ(Withdraw(*a, amy), Withdrawal::NotFound);
  EXPECT_TRUE(Waiting(*a).empty());
  EXPECT_FALSE(Claim(*b).has_value());
  // Neither the released claim nor the one overtaken by the withdrawal may leave a pairing behind.
  EXPECT_TRUE(Pairings(*a).empty());
}

TEST_F(SharedQueueTest, PlayersOfANodeThatLeftOrRestartedAreDropped) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  Add(*a, "ann");
  // Takes node-a out of the registry while ann is still queued; the claim after it must not return
  // a player whose node is gone.
  ASSERT_TRUE(Await<bool>(io, [&](auto done) { a->registry.Leave(done); }).Ok());
  EXPECT_FALSE(Claim(*b).has_value());
  a.reset();

  // node-a again, and it crashes: its entry in the registry runs out (here
  // it is taken out at once), and a new process takes the id. What the
  // crashed one left waiting is not claimed, not even by the new one.
  auto crashed = Node("node-a");
  Add(*crashed, "amy");
  // Without this the id would still count as held by a live process, and registering the new
  // node-a would be refused.
  Ask(b->link, {"DEL", "zentoro:node:node-a"});
  crashed.reset();
  // The same id but another registry instance, which is how the queue tells amy's entry, left by
  // the old process, from abe's.
  auto restarted = Node("node-a");
  Add(*restarted, "abe");
  EXPECT_EQ(Waiting(*b), (std::vector<std::string>{"abe"}));
  // abe is this node's own player and amy belonged to a dead process, so there is nothing for it
  // to take.
  EXPECT_FALSE(Claim(*restarted).has_value());
  EXPECT_EQ(Claim(*b)->Waiting.Player, "abe");
  // Only abe's entry remains: those of ann and amy are deleted from the store, not merely skipped.
  EXPECT_EQ(Ask(b->link, {"KEYS", "zentoro:entry:*"}).Items.size(), 1u);
}

TEST_F(SharedQueueTest, ANodeNotRegisteredAsThisProcessCannotAddPlayers) {
  auto a = Node("node-a");
  // Built directly and not through Node, which would register them. stranger uses an id that
  // nobody registered; twin uses node-a's id, which another instance holds.
  auto stranger = std::make_unique<TestNode>(io, Address(), "node-z");
  auto twin = std::make_unique<TestNode>(io, Address(), "node-a");
  ASSERT_TRUE(DriveUntil(io, [&] {
    return stranger->link.State() == LinkState::Connected && twin->link.State() == LinkState::Connected;
  }));
  for (TestNode* node : {stranger.get(), twin.get()}) {
    auto added = Await<std::string>(io, [&](auto done) { node->queue.Add(DROP_FOUR, "zed", done); });
    EXPECT_FALSE(added.Ok());
    EXPECT_FALSE(added.Unreachable);
    EXPECT_NE(added.Error.find("is not registered as this process"), std::string::npos) << added.Error;
  }
  // A refused Add must leave neither a place in the queue nor an entry record.
  EXPECT_TRUE(Waiting(*a).empty());
  EXPECT_EQ(Ask(a->link, {"KEYS", "zentoro:entry:*"}).Items.size(), 0u);
}

// Two nodes, each on a thread of its own, race for one waiting player, round
// after round, by claim and confirmation and by pairing in one step:
// exactly one gets it, and its pairing reaches the player's node exactly once.
TEST_F(SharedQueueTest, TwoClaimersNeverTakeOnePlayerTwice) {
  auto a = Node("node-a");
  // Each racing node gets a context of its own, while node-a stays on the fixture's context,
  // driven by the test's thread.
  boost::asio::io_context ioB, ioC;
  TestNode b(ioB, Address(), "node-b");
  TestNode c(ioC, Address(), "node-c");
  // Connecting and registering are done on the test's thread before the other threads take over
  // these contexts. From then on, b and c are used only from handlers running on their own
  // context.
  ASSERT_TRUE(DriveUntil(ioB, [&] { return b.link.State() == LinkState::Connected; }));
  ASSERT_TRUE(DriveUntil(ioC, [&] { return c.link.State() == LinkState::Connected; }));
  ASSERT_TRUE(Await<bool>(ioB, [&](auto done) { b.registry.Refresh(done); }).Ok());
  ASSERT_TRUE(Await<bool>(ioC, [&](auto done) { c.registry.Refresh(done); }).Ok());
  // Declared after the nodes, so that an early return from a failed ASSERT stops both threads
  // before the nodes are destroyed.
  Running runningB(ioB);
  Running runningC(ioC);

  // Claims on a node's own thread; the winner confirms, the loser looks again.
  auto claimRace = [](boost::asio::io_context& io, TestNode& node) {
    auto outcome = std::make_shared<std::promise<std::string>>();
    boost::asio::post(io, [&node, outcome] {
      node.queue.Claim(DROP_FOUR, [&node, outcome](Result<std::optional<QueueClaim>> claimed) {
        if (!claimed.Ok()) return outcome->set_value("error: " + claimed.Error);
        if (!claimed.Value) {
          // The second look must come back empty too: the winner's claim is either still leased or
          // already confirmed.
          return node.queue.Claim(DROP_FOUR, [outcome](Result<std::optional<QueueClaim>> again) {
            outcome->set_value(again.Value ? "claimed on a second look" : "");
          });
        }
        // Sends the node's own id as the note, so that the end of the test can compare it with the
        // recorded claimer.
        node.queue.Confirm(*claimed.Value, node.registry.Self().Id,
                           [outcome, entry = claimed.Value->Waiting.Entry](Result<bool> confirmed) {
                             outcome->set_value(confirmed.Value ? entry : "not confirmed");
                           });
      });
    });
    return outcome->get_future();
  };
  // Pairs on a node's own thread; the loser looks again.
  auto pairRace = [](boost::asio::io_context& io, TestNode& node) {
    auto outcome = std::make_shared<std::promise<std::string>>();
    boost::asio::post(io, [&node, outcome] {
      node.queue.Pair(DROP_FOUR, node.registry.Self().Id,
                      [&node, outcome](Result<std::optional<RemotePairing>> paired) {
                        if (!paired.Ok()) return outcome->set_value("error: " + paired.Error);
                        // Nothing is left to confirm here, so a value already means the race is
                        // won.
                        if (paired.Value) return outcome->set_value(paired.Value->Waiting.Entry);
                        node.queue.Pair(DROP_FOUR, node.registry.Self().Id,
                                        [outcome](Result<std::optional<RemotePairing>> again) {
                                          outcome->set_value(again.Value ? "paired on a second look" : "");
                                        });
                      });
    });
    return outcome->get_future();
  };

  const int ROUNDS = 300;
  for (bool inOneStep : {false, true}) {
    SCOPED_TRACE(inOneStep ? "pairing in one step" : "claim and confirmation");
    // The two lambdas have different types; wrapping both in std::function gives the conditional
    // one common type.
    auto race = inOneStep ? std::function(pairRace) : std::function(claimRace);
    std::map<std::string, int> wins;
    std::vector<std::string> entries;
    for (int round = 0; round < ROUNDS; ++round) {
      entries.push_back(Add(*a, "player-" + std::to_string(round)));
      // Both sides are posted before either result is awaited; waiting for B first would turn the
      // race into a sequence.
      auto byB = race(ioB, b);
      auto byC = race(ioC, c);
      std::string fromB = byB.get();
      std::string fromC = byC.get();
      // Exactly one string may be empty. Two wins fail here, and so do two empty answers, which
      // would mean a lost player.
      ASSERT_TRUE(fromB.empty() != fromC.empty()) << "round " << round << ": " << fromB << " | " << fromC;
      // The other string must be this round's entry, which also catches texts such as "not
      // confirmed".
      ASSERT_EQ(fromB.empty() ? fromC : fromB, entries.back()) << "round " << round;
      ++wins[fromB.empty() ? "node-c" : "node-b"];
    }
    // Collected once after all rounds: 300 pairings, none lost or doubled, in the order of the
    // rounds. This also empties node-a's list before the second way of racing starts.
    auto pairings = Pairings(*a);
    ASSERT_EQ(pairings.size(), static_cast<std::size_t>(ROUNDS));
    for (int round = 0; round < ROUNDS; ++round) {
      EXPECT_EQ(pairings[round].Entry, entries[round]);
      // The note is what the winner sent and the claimer is what the queue recorded; both must
      // name the same node.
      EXPECT_EQ(pairings[round].Note, pairings[round].Claimer);
    }
    EXPECT_TRUE(Waiting(*a).empty());
    // How the wins are split is left to chance; only their sum is fixed.
    EXPECT_EQ(wins["node-b"] + wins["node-c"], ROUNDS);
  }
  runningB.Stop();
  runningC.Stop();
}

}  // namespace
}  // namespace Net::Cluster
