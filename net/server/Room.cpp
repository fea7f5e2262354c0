/*
 * Holds the players of one room, moves them between active, inactive and gone, and reports each
 * step to the others through Broadcast. Players from another thread are announced by Reserve or
 * ReserveRejoin and come in through Arrived or RejoinArrived; the counts of those under way keep
 * the room alive meanwhile. Leave and Drop end in Depart, which removes the place or keeps it
 * under a timer that ends in Expire. Raise logs an event before it relays it, and Rejoin replays
 * from that log. Whichever step finds the room deserted hands it to World::Release as its last
 * act.
 */
#include "net/server/Room.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include <spdlog/spdlog.h>

#include "net/server/ServerThread.h"
#include "net/server/Session.h"
#include "net/server/World.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

// 128 bits from the system's entropy, as 32 hexadecimal digits: a token is
// a right to a place, so nothing about one tells another. One call to the
// system's pool: the processor's own entropy instruction, which
// std::random_device uses, is slow and shared by every core, and a token is
// drawn holding the lobby lock.
std::string NewToken() {
  std::array<std::uint32_t, 4> words{};
  // A short read counts as a failure too: all 16 bytes must come from one source, or the four
  // words are drawn afresh.
  if (getrandom(words.data(), sizeof words, 0) != static_cast<ssize_t>(sizeof words)) {
    std::random_device entropy;
    std::generate(words.begin(), words.end(), std::ref(entropy));
  }
  std::string token;
  for (std::uint32_t word : words) {
    // Padding keeps eight digits for a small word, so 0x1f becomes 0000001f and the token's length
    // stays 32.
    token += fmt::format("{:08x}", word);
  }
  return token;
}

// Takes as long whatever the first difference, so that the time of a
// refusal does not tell how much of a guess was right.
bool SameToken(const std::string& a, const std::string& b) {
  // Lengths alone can end the comparison early, and they give nothing away: the room's tokens all
  // have 32 digits.
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace

Room::Room(World& world, ServerThread& owner, LobbyMutex& lobby, std::string name, const pb::RoomOptions& options,
           std::uint32_t emptyRoomMs, std::vector<std::shared_ptr<RoomTally>> creators)
    : world(world),
      owner(owner),
      lobby(lobby),
      name(std::move(name)),
      isPrivate(options.private_room()),
      visible(options.visible()),
      open(options.open()),
      maxPlayers(options.max_players()),
      playerTtlMs(options.player_ttl_ms()),
      properties(Wire::FromWire(options.properties())),
      lobbyProperties(options.lobby_properties().begin(), options.lobby_properties().end()),
      emptyRoomMs(emptyRoomMs),
      emptyExpiry(owner.Io()),
      creators(std::move(creators)) {
  // The parameter of the same name was moved from and is empty by now, so the member has to be
  // named through `this`.
  for (const auto& tally : this->creators) {
    ++tally->Rooms;
  }
  ++owner.OwnedRooms;
}

Room::~Room() {
  // The room holds a share of each tally, so the count is still there to lower when the connection
  // that created the room has long gone.
  for (const auto& tally : creators) {
    --tally->Rooms;
  }
  --owner.OwnedRooms;
}

bool Room::Matches(const PropertyMap& expected, std::uint32_t expectedMaxPlayers) const {
  // An expected maximum of 0 accepts a room of any size; otherwise the sizes must be equal, so a
  // wish for 4 does not match a room for 8.
  if (isPrivate || !open || !visible || awaitingCreator || IsFull() || (expectedMaxPlayers != 0 && expectedMaxPlayers != maxPlayers)) {
    return false;
  }
  // A wanted key that is not among lobbyProperties fails the match even if the room has that very
  // value. With nothing expected, the properties do not matter.
  return std::all_of(expected.begin(), expected.end(), [this](const auto& wanted) {
    auto property = properties.find(wanted.first);
    bool listed = std::find(lobbyProperties.begin(), lobbyProperties.end(), wanted.first) != lobbyProperties.end();
    return listed && property != properties.end() && property->second == wanted.second;
  });
}

bool Room::IsMaster(const Session& session) const {
  // Numbers start at 1, so a masterNumber of 0 stands for no master and matches nobody.
  return masterNumber != 0 && std::any_of(players.begin(), players.end(), [&](const Player& p) {
           return p.Connection == &session && p.Number == masterNumber;
         });
}

std::optional<Failure> Room::RefusalOfJoin() const {
  // Comes first, so that a room still waiting for its creator looks absent, whatever its other
  // options say. Privacy and visibility are not looked at here.
  if (awaitingCreator) {
    return Failure{ErrorCode::RoomNotFound, "room \"" + name + "\" is still being made"};
  }
  if (!open) {
    return Failure{ErrorCode::RoomClosed, "room \"" + name + "\" is closed"};
  }
  if (IsFull()) {
    return Failure{ErrorCode::RoomFull, "room \"" + name + "\" is full"};
  }
  return std::nullopt;
}

void Room::Admit(Session& session, bool created) {
  // Numbers only rise and are not handed out again, which keeps `players` in number order. Adding
  // may move the players in memory, so a Player pointer taken before this no longer holds.
  Player& player = players.emplace_back(
      Player{nextNumber++, &session, NewToken(), session.Client.Nickname, session.Client.Properties, nullptr});
  // A room whose players are all inactive has no master; whoever comes next is.
  if (masterNumber == 0) {
    masterNumber = player.Number;
  }
  // If the timer has fired already and its handler is queued, the cancel comes too late; the
  // handler then finds a master and leaves the room alone.
  emptyExpiry.cancel();
  session.Client.CurrentRoom = this;
  session.Client.Number = player.Number;
  spdlog::debug("{} entered room \"{}\" as player {}", session.Address(), name, player.Number);

  // The others get just the newcomer, while the newcomer gets the whole state, in which it is
  // already listed.
  pb::ServerMessage entered;
  Describe(player, entered.mutable_player_entered()->mutable_player());
  Broadcast(entered, &session);

  pb::ServerMessage joined;
  *joined.mutable_room_joined()->mutable_room() = State();
  joined.mutable_room_joined()->set_your_number(player.Number);
  joined.mutable_room_joined()->set_created(created);
  joined.mutable_room_joined()->set_rejoin_token(player.Token);
  session.Send(joined);
}

std::optional<Failure> Room::RefusalOfRejoin(const std::string& token, std::uint32_t since) const {
  const Player* player = FindByToken(token);
  if (!player) {
    return Failure{ErrorCode::RejoinRefused, "room " + Quote(name) + " keeps no place for that token"};
  }
  if (player->Connection) {
    return Failure{ErrorCode::PlayerStillConnected,
                   "player " + std::to_string(player->Number) + " is still connected; try again once that "
                   "connection is found gone"};
  }
  // With a last event of 40, a `since` of 40 is accepted and asks for nothing new, while 41 is
  // refused.
  if (since > log.LastSeq()) {
    return Failure{ErrorCode::InvalidRequest, fmt::format("event {} is past the room's last, {}", since,
                                                          log.LastSeq())};
  }
  return std::nullopt;
}

void Room::Rejoin(Session& session, const std::string& token, std::uint32_t since) {
  if (auto refusal = RefusalOfRejoin(token, since)) {
    pb::ServerMessage failed;
    failed.mutable_rejoin_failed()->set_code(Wire::ToWire(refusal->Code));
    failed.mutable_rejoin_failed()->set_message(refusal->Message);
    session.Send(failed);
    // The last place may have expired while this connection was on its way. `returning` held the
    // room back from release then, so it has to be released here.
    if (IsDeserted()) {
      world.Release(*this);
    }
    return;
  }
  // The check above found the token, so this search cannot come up empty.
  auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return SameToken(p.Token, token); });
  Player& player = *it;
  player.Connection = &session;
  // Destroying the timer cancels its wait. A handler already queued finds the player connected,
  // and Expire then removes nobody.
  player.Expiry.reset();
  if (masterNumber == 0) {
    masterNumber = player.Number;
  }
  emptyExpiry.cancel();
  session.Client.CurrentRoom = this;
  session.Client.Number = player.Number;
  // The others know the player by what the room kept.
  session.Client.Nickname = player.Nickname;
  session.Client.Properties = player.Properties;
  spdlog::debug("{} came back to room \"{}\" as player {}", session.Address(), name, player.Number);

  pb::ServerMessage returned;
  returned.mutable_player_returned()->set_number(player.Number);
  Broadcast(returned, &session);

  pb::ServerMessage joined;
  pb::RoomJoined* report = joined.mutable_room_joined();
  *report->mutable_room() = State();
  report->set_your_number(player.Number);
  report->set_rejoin_token(player.Token);
  report->set_rejoined(true);
  report->set_events_from_you(static_cast<std::uint32_t>(log.CountFrom(player.Number)));
  // A client that kept its state (since above 0) made its own events for
  // the others itself; one that has nothing gets them too, to rebuild.
  // They go in the answer itself, so that however many there are, they
  // take one frame of the send queue.
  for (const EventLog::Entry& entry : log.After(since)) {
    // With `since` at 12, the player's own event 13 for the others is left out, but its event 14
    // raised for all is replayed.
    if (since == 0 || entry.ToAll || entry.Event.sender() != player.Number) {
      *report->add_replay() = entry.Event;
    }
  }
  session.Send(joined);
}

void Room::RejoinArrived(Session& session, const std::string& token, std::uint32_t since) {
  // Lowered before anything else, because IsDeserted counts it, both here and in Rejoin. If the
  // session has ended on the way, its place stays inactive as before.
  --returning;
  if (!session.HasEnded()) {
    Rejoin(session, token, since);
  } else if (IsDeserted()) {
    world.Release(*this);
  }
}

void Room::Arrived(Session& session, bool creator) {
  --arriving;
  // The creator's arrival opens the room to others even if its connection has ended by now;
  // another player's arrival leaves the flag as it was.
  awaitingCreator = awaitingCreator && !creator;
  if (!session.HasEnded()) {
    Admit(session, creator);
  } else if (IsDeserted()) {
    world.Release(*this);
  }
}

void Room::Leave(Session& session, bool becomeInactive) {
  if (Player* player = Find(session)) {
    // The answer goes out before Depart, which detaches the session and may destroy the room.
    pb::ServerMessage left;
    left.mutable_room_left();
    session.Send(left);
    Depart(*player, becomeInactive && playerTtlMs > 0);
  }
}

void Room::Drop(Session& session) {
  // Unlike Leave, this sends the session no answer and keeps the place whenever the time-to-live
  // is above 0.
  if (Player* player = Find(session)) {
    Depart(*player, playerTtlMs > 0);
  }
}

void Room::Depart(Player& player, bool keepInactive) {
  player.Connection->Client.CurrentRoom = nullptr;
  player.Connection->Client.Number = 0;
  // Copied because erasing the player below leaves the reference pointing at another player or
  // past the end.
  std::uint32_t number = player.Number;
  if (keepInactive) {
    player.Connection = nullptr;
    player.Expiry = std::make_unique<boost::asio::steady_timer>(owner.Io(), std::chrono::milliseconds(playerTtlMs));
    // Captures the number and not the player, whose address changes as the vector does. A
    // cancelled wait brings an error code and must not touch the room, which may be gone.
    player.Expiry->async_wait([this, number](boost::system::error_code ec) {
      if (!ec) {
        std::lock_guard lock(lobby);
        Expire(number);
      }
    });
  } else {
    std::erase_if(players, [number](const Player& p) { return p.Number == number; });
  }

  pb::ServerMessage left;
  left.mutable_player_left()->set_number(number);
  left.mutable_player_left()->set_inactive(keepInactive);
  Broadcast(left);

  if (number == masterNumber) {
    // Takes the active player with the lowest number: if 1 leaves while 2 is inactive, 3 becomes
    // master. With nobody active the number becomes 0, which the empty-room timer relies on.
    auto next = std::find_if(players.begin(), players.end(), [](const Player& p) { return p.Connection != nullptr; });
    masterNumber = next == players.end() ? 0 : next->Number;
    if (masterNumber != 0) {
      pb::ServerMessage switched;
      switched.mutable_master_switched()->set_number(masterNumber);
      Broadcast(switched);
    }
  }
  if (IsDeserted()) {
    spdlog::debug("room \"{}\" is empty and removed", name);
    world.Release(*this);
  } else if (masterNumber == 0) {
    // Nobody active is left; the inactive players may come back, but the
    // room waits for them only so long, whatever their time-to-live.
    emptyExpiry.expires_after(std::chrono::milliseconds(emptyRoomMs));
    // With a time-to-live of 60000 ms and `emptyRoomMs` at 5000, the room goes after 5 seconds;
    // with a time-to-live of 2000, Expire may release it sooner.
    emptyExpiry.async_wait([this](boost::system::error_code ec) {
      if (ec) {
        return;
      }
      std::lock_guard lock(lobby);
      // A player may have come since the timer fired.
      if (masterNumber == 0 && arriving == 0 && returning == 0) {
        spdlog::debug("room \"{}\" had no active player for {} ms and is removed", name, emptyRoomMs);
        world.Release(*this);
      }
    });
  }
}

void Room::Expire(std::uint32_t number) {
  // The timer may have fired just before the player came back.
  if (std::erase_if(players, [number](const Player& p) { return p.Number == number && p.Connection == nullptr; }) ==
      0) {
    return;
  }
  // The others were told earlier that the player is inactive; this says that its place is gone as
  // well.
  pb::ServerMessage removed;
  removed.mutable_player_removed()->set_number(number);
  Broadcast(removed);
  if (IsDeserted()) {
    spdlog::debug("room \"{}\" lost its last inactive player and is removed", name);
    world.Release(*this);
  }
}

void Room::Update(const pb::UpdateRoom& update) {
  pb::ServerMessage updated;
  pb::RoomUpdated* report = updated.mutable_room_updated();
  if (update.has_open()) {
    open = update.open();
    report->set_open(open);
  }
  if (update.has_visible()) {
    visible = update.visible();
    report->set_visible(visible);
  }
  if (update.has_player_ttl_ms()) {
    // Timers already running keep their old length; the new value counts for later departures. It
    // also decides whether Raise logs events from now on.
    playerTtlMs = update.player_ttl_ms();
    report->set_player_ttl_ms(playerTtlMs);
  }
  // Merges by key: a named property is added or replaced, and the rest keep their values.
  for (auto& [key, value] : Wire::FromWire(update.properties())) {
    properties.insert_or_assign(key, std::move(value));
  }
  *report->mutable_properties() = update.properties();
  Broadcast(updated);
}

void Room::UpdatePlayer(Session& session, const std::optional<std::string>& nickname,
                        const Wire::PropertyList& changes) {
  // Changes the copy that the room keeps, not session.Client. A session without a place here is
  // ignored.
  Player* player = Find(session);
  if (!player) {
    return;
  }
  pb::ServerMessage updated;
  pb::PlayerUpdated* report = updated.mutable_player_updated();
  report->set_number(player->Number);
  if (nickname) {
    player->Nickname = *nickname;
    report->set_nickname(*nickname);
  }
  for (auto& [key, value] : Wire::FromWire(changes)) {
    player->Properties.insert_or_assign(key, std::move(value));
  }
  *report->mutable_properties() = changes;
  Broadcast(updated);
}

std::optional<std::size_t> Room::Raise(Session& sender, const pb::SendEvent& event) {
  // The report lives only until it is encoded; made in an arena that is
  // reset right after, it costs no allocation.
  thread_local Wire::ScratchArena arena;
  auto* message = google::protobuf::Arena::CreateMessage<pb::ServerMessage>(&arena.Get());
  pb::Event* report = message->mutable_event();
  report->set_code(static_cast<std::uint32_t>(event.code()));
  *report->mutable_payload() = event.payload();
  report->set_sender(sender.Client.Number);
  bool toAll = event.receivers() == pb::RECEIVERS_ALL;
  // Logged before it is sent, so an event refused by a full log reaches nobody, and a returning
  // player cannot lack one that the others saw.
  if (playerTtlMs > 0 && !log.Append(*report, toAll)) {
    arena.Get().Reset();
    return std::nullopt;
  }
  // Any choice but RECEIVERS_ALL leaves the sender out: with four active players, 4 or 3 are
  // reached. A result of 0 is still a success, unlike nullopt.
  std::size_t sent = Broadcast(*message, event.receivers() == pb::RECEIVERS_ALL ? nullptr : &sender);
  arena.Get().Reset();
  return sent;
}

void Room::Shutdown() {
  for (Player& player : players) {
    if (player.Connection) {
      player.Connection->Client.CurrentRoom = nullptr;
      player.Connection->Client.Number = 0;
    }
  }
  // Each player's timer is destroyed with it, which cancels the wait.
  players.clear();
}

// Inactive players hold their seats and arriving ones count already: two active, one inactive and
// one arriving fill a room for 4. Returning players are left out, as they are in `players`
// already. A maximum of 0 means no limit.
bool Room::IsFull() const { return maxPlayers != 0 && players.size() + arriving >= maxPlayers; }

const Room::Player* Room::FindByToken(const std::string& token) const {
  auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return SameToken(p.Token, token); });
  return it == players.end() ? nullptr : &*it;
}

Room::Player* Room::Find(const Session& session) {
  // Inactive players have a null connection and so never match. The pointer returned holds until a
  // player is added or erased.
  auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.Connection == &session; });
  return it == players.end() ? nullptr : &*it;
}

std::size_t Room::Broadcast(const pb::ServerMessage& message, const Session* except) {
  // Encoded once; each receiver's queue takes a copy of the bytes.
  thread_local std::string encoded;
  auto frame = Wire::Encode(message, encoded);
  std::size_t sent = 0;
  for (const Player& player : players) {
    // Inactive players are passed over and not counted; events they miss can reach them through
    // the log when they rejoin.
    if (player.Connection && player.Connection != except) {
      player.Connection->Send(frame);
      ++sent;
    }
  }
  return sent;
}

pb::RoomState Room::State() const {
  pb::RoomState state;
  state.set_name(name);
  state.set_visible(visible);
  state.set_open(open);
  state.set_max_players(maxPlayers);
  state.set_player_ttl_ms(playerTtlMs);
  Wire::ToWire(properties, state.mutable_properties());
  for (const std::string& listed : lobbyProperties) {
    state.add_lobby_properties(listed);
  }
  // Admit and Rejoin settle the master before they ask for the state, so a joiner does not read 0
  // here.
  state.set_master_number(masterNumber);
  state.set_code(code);
  state.set_private_room(isPrivate);
  for (const Player& player : players) {
    Describe(player, state.add_players());
  }
  return state;
}

// Leaves the token out, since this description goes to the other players and the token is the
// right to the place.
void Room::Describe(const Player& player, pb::PlayerState* out) {
  out->set_number(player.Number);
  out->set_nickname(player.Nickname);
  Wire::ToWire(player.Properties, out->mutable_properties());
  out->set_inactive(player.Connection == nullptr);
}

}  // namespace Net
