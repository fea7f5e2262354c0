/*
 * Records in a Redis store which node holds a room, under one key for its name and another for its
 * private code, and looks rooms up by either. Taking, renewing and releasing are scripts that
 * compare the stored node before they write, so two nodes cannot both win a key. The public
 * methods only choose the keys; results arrive through callbacks that do not use the object
 * itself. There is no timer here: the owner must call Renew before the lease runs out.
 */
#include "net/cluster/RoomDirectory.h"

#include "net/cluster/StoreScript.h"

namespace Net::Cluster {

namespace {

// KEYS: the entry. ARGV: node, room, lease in ms. Taking again what this
// node already holds for the same room renews it.
const StoreScript TAKE(R"lua(
local holder = redis.call('HMGET', KEYS[1], 'node', 'room')
if holder[1] then
  if holder[1] ~= ARGV[1] or holder[2] ~= ARGV[2] then return 0 end
else
  redis.call('HSET', KEYS[1], 'node', ARGV[1], 'room', ARGV[2])
end
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1
)lua");

// KEYS: the entries. ARGV: node, lease in ms. The number renewed.
const StoreScript RENEW(R"lua(
local renewed = 0
for _, key in ipairs(KEYS) do
  if redis.call('HGET', key, 'node') == ARGV[1] then
    redis.call('PEXPIRE', key, ARGV[2])
    renewed = renewed + 1
  end
end
return renewed
)lua");

// KEYS: the entries. ARGV: node. The number released.
const StoreScript RELEASE(R"lua(
local released = 0
for _, key in ipairs(KEYS) do
  if redis.call('HGET', key, 'node') == ARGV[1] then
    redis.call('DEL', key)
    released = released + 1
  end
end
return released
)lua");

}  // namespace

RoomDirectory::RoomDirectory(StoreLink& link, std::string node, DirectorySettings settings)
    : link(link), node(std::move(node)), settings(settings) {}

void RoomDirectory::TakeName(const WorldName& world, const std::string& room, Done<bool> done) {
  Take(StoreKeys::Room(world, room), room, std::move(done));
}

void RoomDirectory::TakeCode(const WorldName& world, const std::string& code, const std::string& room,
                             Done<bool> done) {
  // The entry under the code stores the room's name, so FindCode leads to the room as well as to
  // its node.
  Take(StoreKeys::Code(world, code), room, std::move(done));
}

// True for a free key and for one this node already holds for the same room, whose lease then
// starts again. A code this node holds for room A still gives false when it is taken for room B.
void RoomDirectory::Take(std::string key, const std::string& room, Done<bool> done) {
  TAKE.Run(link, {std::move(key)}, {node, room, std::to_string(settings.Lease.count())},
           [done = std::move(done)](StoreReply reply) {
             if (reply.Failed()) return done(Result<bool>::From(reply, "taking a directory entry"));
             done(Result<bool>::Of(reply.Integer == 1));
           });
}

// Gives one key or two: an empty code stands for a room without one and adds no key.
std::vector<std::string> RoomDirectory::KeysOf(const WorldName& world, const std::string& room,
                                               const std::string& code) const {
  std::vector<std::string> keys = {StoreKeys::Room(world, room)};
  if (!code.empty()) keys.push_back(StoreKeys::Code(world, code));
  return keys;
}

void RoomDirectory::Renew(const WorldName& world, const std::string& room, const std::string& code,
                          Done<bool> done) {
  auto keys = KeysOf(world, room, code);
  // Counted before the keys are moved into the call. If a room has two keys and only one is still
  // this node's, the script answers 1, not 2, and the result is false, though that one lease has
  // been renewed.
  auto wanted = static_cast<long long>(keys.size());
  RENEW.Run(link, std::move(keys), {node, std::to_string(settings.Lease.count())},
            [wanted, done = std::move(done)](StoreReply reply) {
              if (reply.Failed()) return done(Result<bool>::From(reply, "renewing a room's leases"));
              done(Result<bool>::Of(reply.Integer == wanted));
            });
}

void RoomDirectory::Release(const WorldName& world, const std::string& room, const std::string& code,
                            Done<bool> done) {
  // The callback is optional here, and calling an empty std::function would throw.
  if (!done) done = [](Result<bool>) {};
  RELEASE.Run(link, KeysOf(world, room, code), {node}, [done = std::move(done)](StoreReply reply) {
    if (reply.Failed()) return done(Result<bool>::From(reply, "releasing a room's leases"));
    // One released key is enough for true, so a room whose name had lapsed but whose code was
    // still held counts as released. False means this node held neither.
    done(Result<bool>::Of(reply.Integer > 0));
  });
}

void RoomDirectory::FindRoom(const WorldName& world, const std::string& room, Done<std::optional<RoomPlace>> done) {
  Find(StoreKeys::Room(world, room), std::move(done));
}

void RoomDirectory::FindCode(const WorldName& world, const std::string& code, Done<std::optional<RoomPlace>> done) {
  Find(StoreKeys::Code(world, code), std::move(done));
}

// A plain read: it renews nothing, and the place may change hands as soon as the answer is sent.
void RoomDirectory::Find(std::string key, Done<std::optional<RoomPlace>> done) {
  link.Send({"HMGET", std::move(key), "node", "room"}, [done = std::move(done)](StoreReply reply) {
    using Answer = Result<std::optional<RoomPlace>>;
    if (reply.Failed()) return done(Answer::From(reply, "looking a room up"));
    if (reply.Type != StoreReply::Kind::Array || reply.Items.size() != 2) return done(Answer::Malformed("looking a room up"));
    // For a missing key HMGET still answers with two items, both nil. A first item that is not
    // text therefore means no such room, which is an empty result and not a failure.
    if (reply.Items[0].Type != StoreReply::Kind::Text) return done(Answer::Of(std::nullopt));
    // The script that takes a key writes node and room together, so a node is not found without
    // its room.
    done(Answer::Of(RoomPlace{reply.Items[0].Text, reply.Items[1].Text}));
  });
}

}  // namespace Net::Cluster
