/*
 * Directs client requests to worlds and rooms and keeps the state that the server's threads share:
 * sessions, worlds, room codes and address tallies, guarded by the lobby lock. A session comes in
 * through Enter, must say hello to get a world, has its messages dispatched by Handle, and leaves
 * through Exit, which undoes what the earlier steps set up. A session plays on the thread that
 * owns its room, so seating a player may first move the session there. Events skip the lobby lock,
 * relying on that shared thread. Drain stops new matches, while Shutdown also closes the sessions.
 */
#include "net/server/Hub.h"

#include <unordered_map>

#include <algorithm>

#include <spdlog/spdlog.h>

#include "net/server/Checks.h"
#include <boost/asio/post.hpp>

#include "net/server/ClusterNode.h"
#include "net/server/Room.h"
#include "net/server/ServerThread.h"
#include "net/server/Session.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

using FailureField = pb::Failure* (pb::ServerMessage::*)();

// The member pointer picks which failure field of the reply is filled, so that the client can tell
// which request failed; the code and text are set the same way for all of them.
void Refuse(Session& session, FailureField field, const Failure& failure) {
  pb::ServerMessage message;
  pb::Failure* report = (message.*field)();
  report->set_code(Wire::ToWire(failure.Code));
  report->set_message(failure.Message);
  session.Send(message);
}

void Error(Session& session, const Failure& failure) { Refuse(session, &pb::ServerMessage::mutable_error, failure); }

// A request for a room from a player who is in one already.
std::optional<Failure> AlreadyInRoom(const Session& session) {
  const Room* current = session.Client.CurrentRoom;
  if (!current) {
    return std::nullopt;
  }
  return Failure{ErrorCode::AlreadyInRoom, "already in room " + Quote(current->Name())};
}

const Failure DRAINING{ErrorCode::ServerShutdown, "the server is shutting down and starts no new match"};

}  // namespace

Hub::Hub(const ServerSettings& settings, ServerCounters& counters) : settings(settings), counters(counters) {}

void Hub::SumStats(Metrics& total) const {
  for (const ServerThread* thread : threads) {
    thread->Stats.AddTo(total);
  }
}

// Sets the flag and nothing more: sessions already here go on with their matches. Enter turns new
// connections away, and requests to create or join a room are refused while this is set.
void Hub::Drain() {
  std::lock_guard lock(lobby);
  draining = true;
}

void Hub::Enter(Session& session) {
  std::lock_guard lock(lobby);
  sessions.insert(&session);
  // A host not seen before gets an empty weak pointer here, which locks to null just as an expired
  // one does, so both get a fresh tally below. The map holds weak pointers so that it does not
  // itself keep a tally alive; connections from one host share the tally for as long as something
  // else holds it.
  std::weak_ptr<RoomTally>& atAddress = addresses[session.Host()];
  session.Client.AddressRooms = atAddress.lock();
  if (!session.Client.AddressRooms) {
    session.Client.AddressRooms = std::make_shared<RoomTally>(settings.Limits.MaxRoomCreationsPerMinutePerAddress,
                                                              RateLimiter::Clock::now());
    atAddress = session.Client.AddressRooms;
  }
  if (shuttingDown || draining) {
    session.Close(ErrorCode::ServerShutdown, "the server is shutting down");
  }
}

void Hub::Handle(Session& session, const pb::ClientMessage& message) {
  // Handled ahead of the world check because it is the hello that sets the world. A second one
  // also comes this way and is turned down in OnHello.
  if (message.request_case() == pb::ClientMessage::kHello) {
    std::lock_guard lock(lobby);
    return OnHello(session, message.hello());
  }
  // The handlers below use CurrentWorld without testing it and rely on this check.
  if (!session.Client.CurrentWorld) {
    return session.Close(ErrorCode::ProtocolViolation, "the first message must be a hello");
  }
  // Events and the lobby's acknowledgements touch nothing shared.
  switch (message.request_case()) {
    case pb::ClientMessage::kSendEvent:
      return OnSendEvent(session, message.send_event());
    case pb::ClientMessage::kJoinLobby: {
      pb::ServerMessage joined;
      joined.mutable_lobby_joined();
      return session.Send(joined);
    }
    case pb::ClientMessage::kLeaveLobby: {
      pb::ServerMessage left;
      left.mutable_lobby_left();
      return session.Send(left);
    }
    default:
      break;
  }
  std::lock_guard lock(lobby);
  // The cluster node, when there is one, sees the request before the local handlers; if it returns
  // true, nothing more is done here.
  if (cluster && cluster->Intercept(session, message)) {
    return;
  }
  switch (message.request_case()) {
    case pb::ClientMessage::kSetNickname:
      return OnSetNickname(session, message.set_nickname().nickname());
    case pb::ClientMessage::kSetPlayerProperties:
      return OnSetPlayerProperties(session, message.set_player_properties());
    case pb::ClientMessage::kJoinRandomRoom:
      return OnJoinRandomRoom(session, message.join_random_room());
    case pb::ClientMessage::kCreateRoom:
      return OnCreateRoom(session, message.create_room().name(), message.create_room().options());
    case pb::ClientMessage::kJoinRoom:
      return OnJoinRoom(session, message.join_room().name());
    case pb::ClientMessage::kJoinRoomByCode:
      return OnJoinRoomByCode(session, message.join_room_by_code());
    case pb::ClientMessage::kEnterRoom:
      return OnEnterRoom(session, message.enter_room());
    case pb::ClientMessage::kRejoinRoom:
      return OnRejoinRoom(session, message.rejoin_room());
    case pb::ClientMessage::kLeaveRoom:
      return OnLeaveRoom(session, message.leave_room());
    case pb::ClientMessage::kUpdateRoom:
      return OnUpdateRoom(session, message.update_room());
    // Events and lobby messages returned in the first switch, and an empty message is ignored.
    // They are named instead of left to a default, so a compiler that checks enum switches can
    // point out a new request without a handler.
    case pb::ClientMessage::kSendEvent:
    case pb::ClientMessage::kJoinLobby:
    case pb::ClientMessage::kLeaveLobby:
    case pb::ClientMessage::kHello:
    case pb::ClientMessage::REQUEST_NOT_SET:
      break;
  }
}

void Hub::Exit(Session& session) {
  std::lock_guard lock(lobby);
  sessions.erase(&session);
  // An address is forgotten once neither a connection nor a room holds it;
  // those whose last room went after their last connection are swept up
  // now and then.
  if (std::exchange(session.Client.AddressRooms, nullptr).use_count() == 1) {
    addresses.erase(session.Host());
  }
  if (addresses.size() > sweepAt) {
    std::erase_if(addresses, [](const auto& entry) { return entry.second.expired(); });
    // Doubling the threshold keeps sweeps rare as the map grows: with 100 entries left, the next
    // comes at 201; with 10 left, at 65.
    sweepAt = std::max<std::size_t>(64, 2 * addresses.size());
  }
  // The room is told before the world is given up, since the world may be erased just below and
  // its rooms with it.
  if (Room* room = session.Client.CurrentRoom) {
    room->Drop(session);
  }
  if (World* world = session.Client.CurrentWorld) {
    session.Client.CurrentWorld = nullptr;
    --world->Sessions;
    if (world->IsEmpty()) {
      worlds.erase(world->Key());
    }
  }
  // Taken out before it is called, so the callback runs once, when the last session has gone.
  if (shuttingDown && sessions.empty() && onDrained) {
    std::exchange(onDrained, nullptr)();
  }
  if (cluster) {
    cluster->Nudge();
  }
}

// With no session left, the callback runs at once, on the calling thread and under the lobby lock;
// otherwise the Exit of the last session runs it. Rooms and sessions are closed by tasks posted to
// the threads they belong to, so the hub must outlive those tasks.
void Hub::Shutdown(std::function<void()> drained) {
  std::lock_guard lock(lobby);
  shuttingDown = true;
  if (sessions.empty()) {
    return drained();
  }
  onDrained = std::move(drained);
  for (ServerThread* thread : threads) {
    boost::asio::post(thread->Io(), [this, thread] {
      std::lock_guard held(lobby);
      for (auto& [key, world] : worlds) {
        world->Shutdown(*thread);
      }
      // Closing may end a session, which leaves the set: the list is taken first.
      std::vector<std::shared_ptr<Session>> here;
      for (Session* session : sessions) {
        // One on its way to another thread is closed when it arrives.
        if (&session->Thread() == thread && !session->InTransit()) {
          // The shared pointer keeps the session alive until the second loop has closed it.
          here.push_back(session->shared_from_this());
        }
      }
      for (auto& session : here) {
        session->Close(ErrorCode::ServerShutdown, "the server is shutting down");
      }
    });
  }
}

// Puts the session into the world named by application, version and region, so players who differ
// in one of the three do not meet in rooms. A failed check closes the connection, as nothing else
// can be done without a world.
void Hub::OnHello(Session& session, const pb::Hello& hello) {
  if (session.Client.CurrentWorld) {
    return session.Close(ErrorCode::ProtocolViolation, "hello was sent twice");
  }
  if (hello.app_id() != settings.AppId) {
    return session.Close(ErrorCode::InvalidAppId, "unknown application id " + Quote(hello.app_id()));
  }
  for (auto [what, text] : {std::pair{"the application version", &hello.app_version()},
                            std::pair{"the region", &hello.region()}}) {
    if (auto failure = CheckName(what, *text, settings.Limits)) {
      return session.Close(failure->Code, failure->Message);
    }
  }
  WorldKey key{hello.app_id(), hello.app_version(), hello.region()};
  // The lookup adds a null entry for a new key, which is filled straight away. The checks stand
  // before it so that a refused hello leaves no null world behind for Count to dereference.
  auto& world = worlds[key];
  if (!world) {
    world = std::make_unique<World>(key, lobby, codes);
  }
  // Matched by the decrement in Exit, which erases the world once it is empty.
  ++world->Sessions;
  session.Client.CurrentWorld = world.get();
  spdlog::debug("{} entered world {} {} {}", session.Address(), Quote(hello.app_id()), Quote(hello.app_version()),
                Quote(hello.region()));
  pb::ServerMessage welcome;
  welcome.mutable_welcome();
  session.Send(welcome);
}

void Hub::OnSetNickname(Session& session, const std::string& nickname) {
  if (auto failure = CheckName("the nickname", nickname, settings.Limits)) {
    return Error(session, *failure);
  }
  session.Client.Nickname = nickname;
  if (Room* room = session.Client.CurrentRoom) {
    room->UpdatePlayer(session, nickname, {});
  }
}

void Hub::OnSetPlayerProperties(Session& session, const pb::SetPlayerProperties& request) {
  Peer& client = session.Client;
  if (auto failure = CheckProperties("player", request.properties(), client.Properties,
                                     settings.Limits.MaxPlayerProperties, settings.Limits)) {
    return Error(session, *failure);
  }
  // Merges instead of replacing: {a: 1, b: 2} updated with {b: 3, c: 4} becomes {a: 1, b: 3, c:
  // 4}. The room is then given just the properties in the request.
  for (auto& [key, value] : Wire::FromWire(request.properties())) {
    client.Properties.insert_or_assign(key, std::move(value));
  }
  if (Room* room = client.CurrentRoom) {
    room->UpdatePlayer(session, std::nullopt, request.properties());
  }
}

void Hub::OnJoinRandomRoom(Session& session, const pb::JoinRandomRoom& request) {
  constexpr FailureField FAILED = &pb::ServerMessage::mutable_join_random_failed;
  if (auto refusal = AlreadyInRoom(session)) {
    return Refuse(session, FAILED, *refusal);
  }
  if (draining) {
    return Refuse(session, FAILED, DRAINING);
  }
  if (auto failure = CheckProperties("expected room", request.expected_properties(), {},
                                     settings.Limits.MaxRoomProperties, settings.Limits)) {
    return Refuse(session, FAILED, *failure);
  }
  Room* room = session.Client.CurrentWorld->FindRandom(Wire::FromWire(request.expected_properties()),
                                                       request.max_players());
  if (!room) {
    return Refuse(session, FAILED, {ErrorCode::NoMatchingRoom, "no open room matches the expected properties"});
  }
  Seat(session, *room);
}

// Puts a session into a room already found fit to join. On the room's own thread it is admitted at
// once. Otherwise a seat is reserved and the session moved, and admission finishes in the
// callback, which takes the lobby lock anew because the caller's lock does not last that long. The
// room is captured by reference, so it must still exist when the session arrives.
void Hub::Seat(Session& session, Room& room) {
  Metrics::Add(session.Thread().Stats.Pairings);
  if (&room.Owner() == &session.Thread()) {
    return room.Admit(session, false);
  }
  // The seat is the session's from now on; the room's thread admits it.
  room.Reserve();
  session.MoveTo(room.Owner(), [this, &room](Session& moved) {
    std::lock_guard lock(lobby);
    room.Arrived(moved);
    // Shutdown passes over sessions in transit, so one that was moving at that time is closed
    // here, after the room has dealt with its arrival.
    if (shuttingDown) {
      moved.Close(ErrorCode::ServerShutdown, "the server is shutting down");
    }
  });
}

// Refuses first, then builds: the checks stand before the room is created, so a refusal leaves
// nothing to undo. The new room gets its owner thread, and if private its code and name, before
// the creator is admitted or moved.
void Hub::OnCreateRoom(Session& session, const std::string& name, const pb::RoomOptions& options) {
  constexpr FailureField FAILED = &pb::ServerMessage::mutable_create_room_failed;
  if (auto refusal = AlreadyInRoom(session)) {
    return Refuse(session, FAILED, *refusal);
  }
  if (draining) {
    return Refuse(session, FAILED, DRAINING);
  }
  // A private room's name is the server's own, made of its code; the
  // name asked for is not used.
  std::string roomName = options.private_room() ? "#private" : name;
  if (auto failure = CheckRoomOptions(roomName, options, settings.Limits)) {
    return Refuse(session, FAILED, *failure);
  }
  World& world = *session.Client.CurrentWorld;
  if (!options.private_room() && world.Find(name)) {
    return Refuse(session, FAILED, {ErrorCode::RoomExists, "room " + Quote(name) + " already exists"});
  }
  spdlog::debug("{} created room {}", session.Address(), Quote(name));
  // Comes after the other checks, so a request refused for its name, its options or an existing
  // room does not get as far as the creation caps.
  if (auto refusal = CheckRoomCreation(*session.Client.OwnRooms, *session.Client.AddressRooms, settings.Limits,
                                       RateLimiter::Clock::now())) {
    ServerCounters::Add(counters.RoomRefusals);
    return Refuse(session, FAILED, *refusal);
  }
  pb::RoomOptions capped = options;
  // A longer time than the server allows is cut to the limit, not refused.
  capped.set_player_ttl_ms(std::min(options.player_ttl_ms(), settings.Limits.MaxPlayerTtlMs));
  // A new room goes to the thread that runs the fewest, unless the
  // creator's own runs no more: however connections came in, rooms and
  // their events are spread over every thread.
  ServerThread* owner = &session.Thread();
  for (ServerThread* thread : threads) {
    // The strict comparison leaves ties with the creator's thread, which saves a move. If it owns
    // 3 rooms and the others 3 and 2, the one with 2 is chosen; if the others own 3 and 4, the
    // creator's stays.
    if (thread->OwnedRooms < owner->OwnedRooms) {
      owner = thread;
    }
  }
  Room& room = world.Create(roomName, capped, settings.Limits.MaxEmptyRoomMs,
                            {session.Client.OwnRooms, session.Client.AddressRooms}, *owner);
  // The code is registered to the room's address, so the room has to exist first. It starts out as
  // "#private" and gets its real name here, before its creator is let in.
  if (room.IsPrivate()) {
    room.SetCode(codes.Assign(&room, cluster ? cluster->ReservedCode(session) : std::string()));
    room.Rename("#" + room.Code());
  }
  if (owner == &session.Thread()) {
    return room.Admit(session, true);
  }
  room.Reserve(true);
  session.MoveTo(*owner, [this, &room](Session& moved) {
    std::lock_guard lock(lobby);
    room.Arrived(moved, true);
    if (shuttingDown) {
      moved.Close(ErrorCode::ServerShutdown, "the server is shutting down");
    }
  });
}

// The room is looked up before draining is tested, so an unknown name is answered as not found
// even while the server drains.
void Hub::OnJoinRoom(Session& session, const std::string& name) {
  constexpr FailureField FAILED = &pb::ServerMessage::mutable_join_room_failed;
  if (auto refusal = AlreadyInRoom(session)) {
    return Refuse(session, FAILED, *refusal);
  }
  Room* room = session.Client.CurrentWorld->Find(name);
  if (!room) {
    return Refuse(session, FAILED, {ErrorCode::RoomNotFound, "there is no room " + Quote(name)});
  }
  if (draining) {
    return Refuse(session, FAILED, DRAINING);
  }
  if (auto refusal = room->RefusalOfJoin()) {
    return Refuse(session, FAILED, *refusal);
  }
  Seat(session, *room);
}

void Hub::OnJoinRoomByCode(Session& session, const pb::JoinRoomByCode& request) {
  constexpr FailureField FAILED = &pb::ServerMessage::mutable_join_room_failed;
  if (auto refusal = AlreadyInRoom(session)) {
    return Refuse(session, FAILED, *refusal);
  }
  if (draining) {
    return Refuse(session, FAILED, DRAINING);
  }
  std::optional<std::string> code = RoomCode::Normalize(request.code());
  // Text that is no well-formed code is treated like a code without a room.
  Room* room = code ? codes.Find(*code) : nullptr;
  // Codes are shared by all worlds, so one may lead to a room elsewhere; to this player that room
  // does not exist.
  if (room && &room->Home() != session.Client.CurrentWorld) room = nullptr;
  if (!room) {
    // Only a code that opens nothing counts against the tries.
    if (!session.Client.CodeTries.Take(RateLimiter::Clock::now())) {
      return Refuse(session, FAILED, {ErrorCode::TooManyTries, "too many codes tried; wait a little"});
    }
    return Refuse(session, FAILED, {ErrorCode::RoomNotFound, "no room has that code"});
  }
  PropertyMap expected = Wire::FromWire(request.expected_properties());
  // Each expected property must be present with an equal value, and extra ones on the room do not
  // matter: {map: 2} fits a room with {map: 2, mode: 1} but not one with {mode: 1}. No
  // expectations fit any room.
  bool matches = std::all_of(expected.begin(), expected.end(), [room](const auto& wanted) {
    auto property = room->Properties().find(wanted.first);
    return property != room->Properties().end() && property->second == wanted.second;
  });
  if (!matches) {
    return Refuse(session, FAILED, {ErrorCode::RoomMismatch, "the room of that code is not what was asked for"});
  }
  if (auto refusal = room->RefusalOfJoin()) {
    return Refuse(session, FAILED, *refusal);
  }
  Seat(session, *room);
}

void Hub::OnRejoinRoom(Session& session, const pb::RejoinRoom& request) {
  constexpr FailureField FAILED = &pb::ServerMessage::mutable_rejoin_failed;
  if (auto refusal = AlreadyInRoom(session)) {
    return Refuse(session, FAILED, *refusal);
  }
  // A room that is gone and a token that names no place are answered
  // alike, so that a rejoin does not tell which private rooms exist.
  Room* room = session.Client.CurrentWorld->FindForRejoin(request.name());
  if (!room) {
    return Refuse(session, FAILED,
                  {ErrorCode::RejoinRefused, "room " + Quote(request.name()) + " keeps no place for that token"});
  }
  // Asked before any move, so a player who is refused stays on its present thread.
  if (auto refusal = room->RefusalOfRejoin(request.token(), request.since())) {
    return Refuse(session, FAILED, *refusal);
  }
  if (&room->Owner() == &session.Thread()) {
    return room->Rejoin(session, request.token(), request.since());
  }
  room->ReserveRejoin();
  // The token is copied into the callback, since the request may be gone by the time the session
  // arrives.
  session.MoveTo(room->Owner(), [this, room, token = request.token(), since = request.since()](Session& moved) {
    std::lock_guard lock(lobby);
    room->RejoinArrived(moved, token, since);
    if (shuttingDown) {
      moved.Close(ErrorCode::ServerShutdown, "the server is shutting down");
    }
  });
}

// Joins the named room if it exists and creates it if not. Handle holds the lobby lock across both
// steps, so no other request can create the room in between. A failure is reported as that of the
// join or the create, whichever was tried.
void Hub::OnEnterRoom(Session& session, const pb::EnterRoom& request) {
  // A player already in a room is refused as a join would refuse it.
  if (session.Client.CurrentWorld->Find(request.name()) || session.Client.CurrentRoom) {
    OnJoinRoom(session, request.name());
  } else {
    OnCreateRoom(session, request.name(), request.options());
  }
}

void Hub::OnLeaveRoom(Session& session, const pb::LeaveRoom& request) {
  Room* room = session.Client.CurrentRoom;
  if (!room) {
    return Error(session, {ErrorCode::NotInRoom, "leave: not in a room"});
  }
  room->Leave(session, request.become_inactive());
}

void Hub::OnUpdateRoom(Session& session, const pb::UpdateRoom& request) {
  Room* room = session.Client.CurrentRoom;
  if (!room) {
    return Error(session, {ErrorCode::NotInRoom, "room update: not in a room"});
  }
  if (auto failure = CheckRoomUpdate(request, room->IsMaster(session), room->Properties(), settings.Limits)) {
    return Error(session, *failure);
  }
  pb::UpdateRoom capped = request;
  // Setting the field when the client left it out would make it present, and a request about
  // something else would then change the room's time as well.
  if (capped.has_player_ttl_ms()) {
    capped.set_player_ttl_ms(std::min(capped.player_ttl_ms(), settings.Limits.MaxPlayerTtlMs));
  }
  room->Update(capped);
}

// Runs without the lobby lock. The session was moved to its room's thread before it was admitted,
// so the events of one room are raised on one thread. The event passes its form check, then the
// rate gate, and then goes to the room.
void Hub::OnSendEvent(Session& session, const pb::SendEvent& request) {
  if (auto failure = CheckEvent(request)) {
    return Error(session, *failure);
  }
  switch (session.Client.Events.Take(RateLimiter::Clock::now())) {
    case EventGate::Verdict::Pass:
      break;
    // The refused event is itself dropped, so it counts as both a refusal and a drop.
    case EventGate::Verdict::Refuse:
      ServerCounters::Add(counters.EventRefusals);
      ServerCounters::Add(counters.EventsDropped);
      return Error(session, {ErrorCode::EventRateLimited,
                             fmt::format("more than {} events a second; event {} and the rest of this burst are dropped",
                                         settings.Limits.MaxEventsPerSecond, request.code())});
    case EventGate::Verdict::Drop:
      ServerCounters::Add(counters.EventsDropped);
      return;
    case EventGate::Verdict::Flood:
      ServerCounters::Add(counters.EventsDropped);
      return session.Close(ErrorCode::EventFlood,
                           fmt::format("events kept coming after a refusal; more than {} a second were dropped",
                                       settings.Limits.MaxDroppedEventsPerSecond));
  }
  // An event raised outside a room reaches nobody, and the sender is not told.
  Metrics& stats = session.Thread().Stats;
  // Counted before the room is looked up, so an event raised outside a room shows as received but
  // not as sent.
  Metrics::Add(stats.EventsIn);
  if (Room* room = session.Client.CurrentRoom) {
    std::optional<std::size_t> sent = room->Raise(session, request);
    // An empty optional means the log could not keep the event; a count of zero is a success that
    // reached nobody.
    if (!sent) {
      return Error(session, {ErrorCode::EventLogFull,
                             fmt::format("the room's event log is full ({} events or {} bytes); event {} is refused",
                                         EventLog::MAX_EVENTS, EventLog::MAX_BYTES, request.code())});
    }
    Metrics::Add(stats.EventsOut, *sent);
  }
}

// Takes the lobby lock for the whole count, so the figures for sessions, worlds and rooms belong
// to the same moment. Players are counted through their sessions, so a place kept for somebody who
// has disconnected does not add to them.
Census Hub::Count() {
  std::lock_guard lock(lobby);
  Census census;
  census.Connections = sessions.size();
  census.Worlds = worlds.size();
  for (const auto& [key, world] : worlds) {
    census.Rooms += world->RoomCount();
  }
  std::unordered_map<const Room*, int> activePlayers;
  for (const Session* session : sessions) {
    if (const Room* room = session->Client.CurrentRoom) {
      ++census.Players;
      // A room counts as a match when its second player is met, and the equality keeps a third
      // from counting it again: rooms with 3, 1 and 2 players give 6 players and 2 matches.
      if (++activePlayers[room] == 2) {
        ++census.Matches;
      }
    }
  }
  census.Draining = draining || shuttingDown;
  if (cluster) {
    census.Cluster = cluster->StateName();
    census.ClusterMetrics = cluster->RenderMetrics();
  }
  return census;
}

}  // namespace Net
