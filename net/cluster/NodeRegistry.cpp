/*
 * Keeps this process's entry in a Redis store alive and lists the entries of all nodes. Start
 * sends the first Refresh and each Beat arms a timer for the next, while a link that comes back
 * triggers an extra one. The changes are Lua scripts, which Redis runs atomically, so no other
 * process can slip in between checking the holder and writing. Callbacks that touch the object
 * first check a weak reference to alive, since a reply or timer may arrive after the registry is
 * gone.
 */
#include "net/cluster/NodeRegistry.h"

#include <algorithm>
#include <charconv>
#include <random>

#include <spdlog/spdlog.h>

#include "net/cluster/StoreKeys.h"
#include "net/cluster/StoreScript.h"

namespace Net::Cluster {

namespace {

// KEYS: the node's hash, the set of ids. ARGV: id, instance, address,
// version, players, rooms, expiry in ms.
const StoreScript REFRESH(R"lua(
local holder = redis.call('HGET', KEYS[1], 'instance')
if holder and holder ~= ARGV[2] then
  return redis.error_reply('the node id ' .. ARGV[1] .. ' is held by another live process')
end
redis.call('HSET', KEYS[1], 'instance', ARGV[2], 'address', ARGV[3], 'version', ARGV[4],
           'players', ARGV[5], 'rooms', ARGV[6])
redis.call('PEXPIRE', KEYS[1], ARGV[7])
redis.call('SADD', KEYS[2], ARGV[1])
return 1
)lua");

// KEYS: the set of ids. ARGV: the prefix of a node's hash. Ids whose hash
// has expired leave the set.
const StoreScript LIST(R"lua(
local out = {}
for _, id in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local card = redis.call('HMGET', ARGV[1] .. id, 'address', 'version', 'players', 'rooms')
  if card[1] then
    table.insert(out, {id, card[1], card[2] or '', card[3] or '0', card[4] or '0'})
  else
    redis.call('SREM', KEYS[1], id)
  end
end
return out
)lua");

// KEYS: the node's hash, the set of ids. ARGV: id, instance.
const StoreScript LEAVE(R"lua(
if redis.call('HGET', KEYS[1], 'instance') == ARGV[2] then
  redis.call('DEL', KEYS[1])
  redis.call('SREM', KEYS[2], ARGV[1])
  return 1
end
return 0
)lua");

// Never throws: text that does not start with a number, or overflows an int, gives 0. "12" gives
// 12, and so does "12x".
int Count(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string MakeInstanceToken() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> any;
  unsigned long long high = any(device);
  unsigned long long low = any(device);
  // Two 64-bit values of 16 hex digits each, padded with zeros, plus the closing null: 16 + 16 + 1
  // = 33.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", high, low);
  return text;
}

// Draws the instance token once; nothing goes to the store before Start or Refresh.
NodeRegistry::NodeRegistry(boost::asio::io_context& io, StoreLink& link, NodeCard self, RegistrySettings settings)
    : link(link), self(std::move(self)), settings(settings), instance(MakeInstanceToken()), timer(io) {}

// The link's callback captures a bare this, so it must be unhooked here; 0 means Start never
// hooked it. Resetting alive then makes outstanding replies and timer waits return before they
// touch a member.
NodeRegistry::~NodeRegistry() {
  if (watching != 0) link.StopWatching(watching);
  alive.reset();
  timer.cancel();
}

void NodeRegistry::Start() {
  if (beating) return;
  beating = true;
  // Without this, a node whose link returns would wait up to a whole beat before it is listed
  // again.
  watching = link.WhenStateChanges([this](LinkState state) {
    if (state == LinkState::Connected) Refresh();
  });
  Beat();
}

// The timer is armed when the refresh is sent, not when it is answered, so a missing reply does
// not stop the beats. With the defaults, a refresh at 0 ms lasts until 3000 ms, so those at 1000
// and 2000 may both fail before the entry lapses.
void NodeRegistry::Beat() {
  Refresh();
  timer.expires_after(settings.Beat);
  std::weak_ptr<bool> life = alive;
  timer.async_wait([this, life](const boost::system::error_code& ec) {
    // The order matters: beating is a member and may be read only once life shows that the
    // registry still exists.
    if (!life.expired() && !ec && beating) Beat();
  });
}

void NodeRegistry::SetLoad(int players, int rooms) {
  self.Players = players;
  self.Rooms = rooms;
}

void NodeRegistry::Refresh(Done<bool> done) {
  // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
  if (!done) done = [](Result<bool>) {};
  // An id that breaks the rule never reaches the store, and done runs before Refresh returns.
  if (!StoreKeys::IsNodeId(self.Id)) {
    done({false, "the node id must be 1 to 64 letters, digits, '.', '_' or '-': " + self.Id, false});
    return;
  }
  std::weak_ptr<bool> life = alive;
  REFRESH.Run(link, {StoreKeys::Node(self.Id), StoreKeys::Nodes()},
              {self.Id, instance, self.Address, self.Version, std::to_string(self.Players), std::to_string(self.Rooms),
               std::to_string(settings.Expiry.count())},
              [this, life, done = std::move(done)](StoreReply reply) {
                if (life.expired()) return;
                if (reply.Failed()) {
                  // An error answered by the store is logged each time. Other failures are logged
                  // only on the change from registered to not, so a link that stays down does not
                  // write a line on every beat. This is why registered is cleared only afterwards.
                  if (registered || reply.Type == StoreReply::Kind::Error) {
                    spdlog::warn("node {} is not registered: {}", self.Id, reply.Text);
                  }
                  registered = false;
                  done(Result<bool>::From(reply, "registering node " + self.Id));
                  return;
                }
                registered = true;
                done(Result<bool>::Of(true));
              });
}

void NodeRegistry::Leave(Done<bool> done) {
  if (!done) done = [](Result<bool>) {};
  // Cancelling does not recall a timer callback that is already queued without an error; that one
  // stops because it finds beating false.
  beating = false;
  timer.cancel();
  registered = false;
  LEAVE.Run(link, {StoreKeys::Node(self.Id), StoreKeys::Nodes()}, {self.Id, instance},
            [done = std::move(done)](StoreReply reply) {
              if (reply.Failed()) {
                done(Result<bool>::From(reply, "leaving the registry"));
                return;
              }
              // False without an error means the entry had already expired or carries another
              // process's token; it is then left alone.
              done(Result<bool>::Of(reply.Integer == 1));
            });
}

void NodeRegistry::List(Done<std::vector<NodeCard>> done) {
  LIST.Run(link, {StoreKeys::Nodes()}, {StoreKeys::Node("")}, [done = std::move(done)](StoreReply reply) {
    using Answer = Result<std::vector<NodeCard>>;
    if (reply.Failed()) {
      done(Answer::From(reply, "listing the nodes"));
      return;
    }
    if (reply.Type != StoreReply::Kind::Array) {
      done(Answer::Malformed("listing the nodes"));
      return;
    }
    std::vector<NodeCard> cards;
    for (const StoreReply& item : reply.Items) {
      // One card of the wrong shape fails the whole listing, so a caller never gets a partial one.
      if (item.Type != StoreReply::Kind::Array || item.Items.size() != 5) {
        done(Answer::Malformed("listing the nodes"));
        return;
      }
      cards.push_back({item.Items[0].Text, item.Items[1].Text, item.Items[2].Text, Count(item.Items[3].Text),
                       Count(item.Items[4].Text)});
    }
    // A Redis set has no order. The ids compare as text, so "node10" comes before "node2".
    std::sort(cards.begin(), cards.end(), [](const NodeCard& a, const NodeCard& b) { return a.Id < b.Id; });
    done(Answer::Of(std::move(cards)));
  });
}

}  // namespace Net::Cluster
