/*
 * Lets the nodes of a cluster share queues of waiting players in a Redis store. An entry's number
 * stands in a queue ordered by time added or, while claimed, in a set ordered by deadline. Claim
 * lends an entry to a node, then Confirm pairs it or Release puts it back; Pair does both steps at
 * once. A pairing goes to the inbox of the player's node, which empties it with TakePairings.
 * Lapsed claims return when a script next sweeps that queue, so no timer is needed here.
 */
#include "net/cluster/SharedQueue.h"

#include <charconv>

#include "net/cluster/StoreScript.h"

namespace Net::Cluster {

namespace {

// The store's clock, so that the nodes' clocks need not agree.
const std::string NOW = R"lua(
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
)lua";

// Claims past their deadline put their players back at their places.
const std::string SWEEP = R"lua(
local function sweep(queue, claims, entries)
  for _, id in ipairs(redis.call('ZRANGEBYSCORE', claims, '-inf', now)) do
    redis.call('ZREM', claims, id)
    local enqueued = redis.call('HGET', entries .. id, 'enqueued')
    if enqueued then
      redis.call('HDEL', entries .. id, 'claimer', 'token')
      redis.call('ZADD', queue, enqueued, id)
    end
  end
end
)lua";

// Whether an entry's node is still the process that added it.
const std::string LIVE = R"lua(
local function live(nodes, node, instance)
  return node and redis.call('HGET', nodes .. node, 'instance') == instance
end
)lua";

// KEYS: queue, claims, sequence, the node's hash. ARGV: entry prefix, node,
// instance, player. A node not registered as this process is refused: the
// next claim would drop its player.
const StoreScript ADD(NOW + R"lua(
if redis.call('HGET', KEYS[4], 'instance') ~= ARGV[3] then
  return redis.error_reply('node ' .. ARGV[2] .. ' is not registered as this process')
end
local id = tostring(redis.call('INCR', KEYS[3]))
redis.call('HSET', ARGV[1] .. id, 'node', ARGV[2], 'instance', ARGV[3], 'player', ARGV[4],
           'enqueued', now, 'queue', KEYS[1], 'claims', KEYS[2])
redis.call('ZADD', KEYS[1], now, id)
return id
)lua");

// The oldest entry of a queue whose node is not ARGV[3], as its number, its
// key and its node, instance, player and time added; entries whose node has
// gone are dropped on the way. Nothing when there is none.
const std::string OLDEST = R"lua(
local function oldest(queue, entries, nodes, claimer)
  local kept = 0
  while true do
    local ids = redis.call('ZRANGE', queue, kept, kept + 63)
    if #ids == 0 then return nil end
    for _, id in ipairs(ids) do
      local key = entries .. id
      local entry = redis.call('HMGET', key, 'node', 'instance', 'player', 'enqueued')
      if not live(nodes, entry[1], entry[2]) then
        redis.call('ZREM', queue, id)
        redis.call('DEL', key)
      elseif entry[1] == claimer then
        kept = kept + 1
      else
        return id, key, entry
      end
    end
  end
end
)lua";

// KEYS: queue, claims, sequence. ARGV: entry prefix, node prefix, claimer,
// lease in ms. Skips the claimer's own players, drops those whose node has
// gone.
const StoreScript CLAIM(NOW + SWEEP + LIVE + OLDEST + R"lua(
sweep(KEYS[1], KEYS[2], ARGV[1])
local id, key, entry = oldest(KEYS[1], ARGV[1], ARGV[2], ARGV[3])
if not id then return false end
local token = tostring(redis.call('INCR', KEYS[3]))
redis.call('ZREM', KEYS[1], id)
redis.call('ZADD', KEYS[2], now + tonumber(ARGV[4]), id)
redis.call('HSET', key, 'claimer', ARGV[3], 'token', token)
return {id, entry[1], entry[3], entry[4], token}
)lua");

// KEYS: queue, claims. ARGV: entry prefix, node prefix, claimer, note,
// paired prefix, pairing lifetime in ms. A claim and its confirmation at
// once; the player's node address comes back with it.
const StoreScript PAIR(NOW + SWEEP + LIVE + OLDEST + R"lua(
sweep(KEYS[1], KEYS[2], ARGV[1])
local id, key, entry = oldest(KEYS[1], ARGV[1], ARGV[2], ARGV[3])
if not id then return false end
redis.call('ZREM', KEYS[1], id)
redis.call('HSET', key, 'claimer', ARGV[3], 'paired', ARGV[4])
redis.call('PEXPIRE', key, ARGV[6])
local inbox = ARGV[5] .. entry[1]
redis.call('RPUSH', inbox, id)
redis.call('PEXPIRE', inbox, ARGV[6])
local address = redis.call('HGET', ARGV[2] .. entry[1], 'address') or ''
return {id, entry[1], entry[3], entry[4], address}
)lua");

// KEYS: entry. ARGV: entry number, token, note, paired prefix, pairing
// lifetime in ms. 1 when confirmed; 0 when the claim is not held (a lapsed
// claim found here goes back to the queue at once).
const StoreScript CONFIRM(NOW + R"lua(
local entry = redis.call('HMGET', KEYS[1], 'token', 'claims', 'queue', 'enqueued', 'node')
if not entry[1] or entry[1] ~= ARGV[2] then return 0 end
local deadline = redis.call('ZSCORE', entry[2], ARGV[1])
if not deadline then return 0 end
redis.call('ZREM', entry[2], ARGV[1])
if tonumber(deadline) < now then
  redis.call('HDEL', KEYS[1], 'claimer', 'token')
  redis.call('ZADD', entry[3], entry[4], ARGV[1])
  return 0
end
redis.call('HDEL', KEYS[1], 'token')
redis.call('HSET', KEYS[1], 'paired', ARGV[3])
redis.call('PEXPIRE', KEYS[1], ARGV[5])
local inbox = ARGV[4] .. entry[5]
redis.call('RPUSH', inbox, ARGV[1])
redis.call('PEXPIRE', inbox, ARGV[5])
return 1
)lua");

// KEYS: entry. ARGV: entry number, token.
const StoreScript RELEASE(R"lua(
local entry = redis.call('HMGET', KEYS[1], 'token', 'claims', 'queue', 'enqueued')
if not entry[1] or entry[1] ~= ARGV[2] or not redis.call('ZSCORE', entry[2], ARGV[1]) then return 0 end
redis.call('ZREM', entry[2], ARGV[1])
redis.call('HDEL', KEYS[1], 'claimer', 'token')
redis.call('ZADD', entry[3], entry[4], ARGV[1])
return 1
)lua");

// KEYS: entry. ARGV: entry number, node. 1 withdrawn, 2 already paired,
// 0 not found.
const StoreScript WITHDRAW(R"lua(
local entry = redis.call('HMGET', KEYS[1], 'node', 'queue', 'claims', 'paired')
if not entry[1] or entry[1] ~= ARGV[2] then return 0 end
if entry[4] then return 2 end
redis.call('ZREM', entry[2], ARGV[1])
redis.call('ZREM', entry[3], ARGV[1])
redis.call('DEL', KEYS[1])
return 1
)lua");

// KEYS: the node's paired list. ARGV: entry prefix.
const StoreScript TAKE(R"lua(
local out = {}
for _, id in ipairs(redis.call('LRANGE', KEYS[1], 0, -1)) do
  local entry = redis.call('HMGET', ARGV[1] .. id, 'player', 'claimer', 'paired')
  if entry[1] and entry[3] then table.insert(out, {id, entry[1], entry[2] or '', entry[3]}) end
  redis.call('DEL', ARGV[1] .. id)
end
redis.call('DEL', KEYS[1])
return out
)lua");

// KEYS: queue, claims. ARGV: entry prefix, node prefix.
const StoreScript WAITING(NOW + SWEEP + LIVE + R"lua(
sweep(KEYS[1], KEYS[2], ARGV[1])
local out = {}
for _, id in ipairs(redis.call('ZRANGE', KEYS[1], 0, -1)) do
  local key = ARGV[1] .. id
  local entry = redis.call('HMGET', key, 'node', 'instance', 'player', 'enqueued')
  if live(ARGV[2], entry[1], entry[2]) then
    table.insert(out, {id, entry[1], entry[3], entry[4]})
  else
    redis.call('ZREM', KEYS[1], id)
    redis.call('DEL', key)
  end
end
return out
)lua");

// Holds times in milliseconds since 1970, which do not fit an int. Text that does not start with a
// number gives 0.
long long Number(const std::string& text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Every field must be text, so that callers may index the items without further checks. The
// scripts keep to this by passing new numbers through tostring: Redis would send a Lua number as
// an integer, and this check would reject it.
bool IsRecord(const StoreReply& item, std::size_t fields) {
  if (item.Type != StoreReply::Kind::Array || item.Items.size() != fields) return false;
  for (const StoreReply& field : item.Items) {
    if (field.Type != StoreReply::Kind::Text) return false;
  }
  return true;
}

// Reads the first four fields, which the claiming, pairing and listing scripts return in the same
// order: entry number, node, player, time added. Call it only on a reply that IsRecord has
// accepted.
WaitingPlayer ReadWaiting(const StoreReply& item) {
  return {item.Items[0].Text, item.Items[1].Text, item.Items[2].Text, Number(item.Items[3].Text)};
}

}  // namespace

// The instance must be the token under which NodeRegistry registered this node. Entries are
// checked against the node's hash by that token, so with another one Add is refused.
SharedQueue::SharedQueue(StoreLink& link, std::string node, std::string instance, QueueSettings settings)
    : link(link), node(std::move(node)), instance(std::move(instance)), settings(settings) {}

// Fails unless the node is registered at that moment. The entry's hash also records its queue and
// claims keys, which is how Confirm, Release and Withdraw work from an entry number alone. Nothing
// checks for duplicates: adding a player twice makes two entries. Two entries added in the same
// millisecond are ordered by their numbers as text, so "10" comes before "9".
void SharedQueue::Add(const QueueName& queue, const std::string& player, Done<std::string> done) {
  ADD.Run(link, {StoreKeys::Queue(queue.World, queue.GameType), StoreKeys::Claims(queue.World, queue.GameType),
                 StoreKeys::Sequence(), StoreKeys::Node(node)},
          {StoreKeys::EntryPrefix(), node, instance, player}, [done = std::move(done)](StoreReply reply) {
            if (reply.Failed()) return done(Result<std::string>::From(reply, "adding a waiting player"));
            // The entry number comes back as text; the caller keeps it for Withdraw.
            if (reply.Type != StoreReply::Kind::Text) return done(Result<std::string>::Malformed("adding a waiting player"));
            done(Result<std::string>::Of(std::move(reply.Text)));
          });
}

// Sweeps lapsed claims first, so a player given up by a dead claimer can be picked again. The
// search then reads the queue 64 entries at a time and moves its start only past those it leaves
// in place: after own, gone, own it goes on from position 2, because the gone one was removed.
// With a lease of 5000, a claim made at 10000 has the deadline 15000, and a sweep from 15000 on
// puts the player back with its old time, so it keeps its place in line.
void SharedQueue::Claim(const QueueName& queue, Done<std::optional<QueueClaim>> done) {
  CLAIM.Run(link, {StoreKeys::Queue(queue.World, queue.GameType), StoreKeys::Claims(queue.World, queue.GameType),
                   StoreKeys::Sequence()},
            {StoreKeys::EntryPrefix(), StoreKeys::Node(""), node, std::to_string(settings.ClaimLease.count())},
            [done = std::move(done)](StoreReply reply) {
              using Answer = Result<std::optional<QueueClaim>>;
              if (reply.Failed()) return done(Answer::From(reply, "claiming a waiting player"));
              // A script's false comes back as nil.
              if (reply.Type == StoreReply::Kind::Nil) return done(Answer::Of(std::nullopt));
              // Four fields for the player and a fifth for the token, which Confirm and Release
              // must show. Tokens come from the same counter as entry numbers, so each claim gets
              // a new one.
              if (!IsRecord(reply, 5)) return done(Answer::Malformed("claiming a waiting player"));
              done(Answer::Of(QueueClaim{ReadWaiting(reply), reply.Items[4].Text}));
            });
}

// Takes the oldest player of another node, like Claim, but leaves nothing to confirm: the entry
// gets no token and goes straight to the inbox of the player's node. The entry and the inbox both
// expire after PairingLifetime, so a pairing that is not collected in time disappears. Each new
// pairing renews the inbox's expiry but not that of older entries.
void SharedQueue::Pair(const QueueName& queue, const std::string& note, Done<std::optional<RemotePairing>> done) {
  PAIR.Run(link, {StoreKeys::Queue(queue.World, queue.GameType), StoreKeys::Claims(queue.World, queue.GameType)},
           {StoreKeys::EntryPrefix(), StoreKeys::Node(""), node, note, StoreKeys::PairedPrefix(),
            std::to_string(settings.PairingLifetime.count())},
           [done = std::move(done)](StoreReply reply) {
             using Answer = Result<std::optional<RemotePairing>>;
             if (reply.Failed()) return done(Answer::From(reply, "pairing with a waiting player"));
             // Nobody from another node is waiting; this is an ordinary outcome, not a failure.
             if (reply.Type == StoreReply::Kind::Nil) return done(Answer::Of(std::nullopt));
             // The same shape as a claim, but the fifth field is the address of the player's node,
             // or empty text if its hash has none.
             if (!IsRecord(reply, 5)) return done(Answer::Malformed("pairing with a waiting player"));
             done(Answer::Of(RemotePairing{ReadWaiting(reply), reply.Items[4].Text}));
           });
}

// Succeeds only while the entry still carries this claim's token and stands among the claims. With
// the deadline 15000, a call at 15001 puts the player back in the queue and gives false. If a
// sweep was quicker and another node has claimed the player since, the token differs and that
// newer claim is left alone.
void SharedQueue::Confirm(const QueueClaim& claim, const std::string& note, Done<bool> done) {
  CONFIRM.Run(link, {StoreKeys::EntryPrefix() + claim.Waiting.Entry},
              {claim.Waiting.Entry, claim.Token, note, StoreKeys::PairedPrefix(),
               std::to_string(settings.PairingLifetime.count())},
              [done = std::move(done)](StoreReply reply) {
                if (reply.Failed()) return done(Result<bool>::From(reply, "confirming a claim"));
                // False is an answer, not an error: the claimer must not use the player. Success
                // removes the token, so confirming the same claim a second time gives false
                // although the pairing stands.
                done(Result<bool>::Of(reply.Integer == 1));
              });
}

// Puts the player back under its original time, so being claimed costs it no place in line. The
// token check keeps a late release from ending a newer claim on the same entry.
void SharedQueue::Release(const QueueClaim& claim, Done<bool> done) {
  RELEASE.Run(link, {StoreKeys::EntryPrefix() + claim.Waiting.Entry}, {claim.Waiting.Entry, claim.Token},
              [done = std::move(done)](StoreReply reply) {
                if (reply.Failed()) return done(Result<bool>::From(reply, "letting a claim go"));
                done(Result<bool>::Of(reply.Integer == 1));
              });
}

// Works only on entries that this node added. The number is removed from both the queue and the
// claims, so a player can be withdrawn even while another node holds a claim on it; that node's
// Confirm then finds no entry and gives false.
void SharedQueue::Withdraw(const std::string& entry, Done<Withdrawal> done) {
  WITHDRAW.Run(link, {StoreKeys::EntryPrefix() + entry}, {entry, node}, [done = std::move(done)](StoreReply reply) {
    if (reply.Failed()) return done(Result<Withdrawal>::From(reply, "withdrawing a waiting player"));
    // AlreadyPaired means a pairing came first: the entry is left as it is, and TakePairings
    // delivers it. NotFound covers an entry that has expired, was already collected or withdrawn,
    // or belongs to another node.
    Withdrawal outcome = reply.Integer == 1   ? Withdrawal::Withdrawn
                         : reply.Integer == 2 ? Withdrawal::AlreadyPaired
                                              : Withdrawal::NotFound;
    done(Result<Withdrawal>::Of(outcome));
  });
}

// Reads and deletes the inbox and its entries in one script, so a pairing is handed out once, in
// the order the pairings were made. The store has forgotten them by the time the reply arrives, so
// the callback must act on what it gets. Numbers whose entry has expired meanwhile are skipped,
// and an empty inbox gives an empty list.
void SharedQueue::TakePairings(Done<std::vector<Pairing>> done) {
  TAKE.Run(link, {StoreKeys::PairedPrefix() + node}, {StoreKeys::EntryPrefix()},
           [done = std::move(done)](StoreReply reply) {
             using Answer = Result<std::vector<Pairing>>;
             if (reply.Failed()) return done(Answer::From(reply, "taking this node's pairings"));
             if (reply.Type != StoreReply::Kind::Array) return done(Answer::Malformed("taking this node's pairings"));
             std::vector<Pairing> pairings;
             for (const StoreReply& item : reply.Items) {
               // Four fields: entry number, player, claiming node and the note given by the
               // claimer. One record of the wrong shape fails the whole reply.
               if (!IsRecord(item, 4)) return done(Answer::Malformed("taking this node's pairings"));
               pairings.push_back({item.Items[0].Text, item.Items[1].Text, item.Items[2].Text, item.Items[3].Text});
             }
             done(Answer::Of(std::move(pairings)));
           });
}

// Lists a queue from the oldest entry on, this node's own players included, which Claim would
// skip. Players under a running claim are not in it. It also writes to the store: lapsed claims go
// back to the queue first, and entries whose node is gone are deleted.
void SharedQueue::Waiting(const QueueName& queue, Done<std::vector<WaitingPlayer>> done) {
  WAITING.Run(link, {StoreKeys::Queue(queue.World, queue.GameType), StoreKeys::Claims(queue.World, queue.GameType)},
              {StoreKeys::EntryPrefix(), StoreKeys::Node("")}, [done = std::move(done)](StoreReply reply) {
                using Answer = Result<std::vector<WaitingPlayer>>;
                if (reply.Failed()) return done(Answer::From(reply, "listing the waiting players"));
                if (reply.Type != StoreReply::Kind::Array) return done(Answer::Malformed("listing the waiting players"));
                std::vector<WaitingPlayer> waiting;
                for (const StoreReply& item : reply.Items) {
                  if (!IsRecord(item, 4)) return done(Answer::Malformed("listing the waiting players"));
                  // Keeps the order of the reply, which is the order of the queue.
                  waiting.push_back(ReadWaiting(item));
                }
                done(Answer::Of(std::move(waiting)));
              });
}

}  // namespace Net::Cluster
