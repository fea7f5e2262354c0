/*
 * Does the periodic and batched work for the sessions of one I/O thread. Sessions with something
 * to send are collected and flushed together in one posted turn, and a timer visits the watched
 * members in small slices, so that each gets its beat about once a round. Nothing here locks, so
 * calls on one object must not overlap.
 */
#include "net/server/ServerThread.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "net/server/Session.h"

namespace Net {

namespace {

// Large enough for what a busy client sends between two reads.
constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;

}  // namespace

// With a keep-alive of 10 s, a check after 5 s of silence asks for a ping, one at 7 s for nothing
// more, and one at 10 s for a drop.
KeepAlive::Due KeepAlive::Check(std::chrono::steady_clock::time_point now,
                                std::chrono::steady_clock::duration keepAlive) {
  auto silent = now - last;
  if (silent >= keepAlive) {
    return Due::Drop;
  }
  if (!pinged && silent >= keepAlive / 2) {
    pinged = true;
    return Due::Ping;
  }
  return Due::Nothing;
}

Heartbeat::Heartbeat(std::uint32_t keepAliveMs) {
  using std::chrono::milliseconds;
  // At least 1 ms, because Share divides by the round. A keep-alive of 10000 ms gives rounds of
  // 2500 ms and ticks of 100 ms.
  round = milliseconds(std::max<std::uint32_t>(1, keepAliveMs / 4));
  tick = std::clamp<std::chrono::steady_clock::duration>(milliseconds(keepAliveMs / 100), milliseconds(5), milliseconds(100));
}

std::size_t Heartbeat::Share() const {
  // Enough members that every one is visited once a round.
  auto ticks = static_cast<std::size_t>(tick.count());
  auto length = static_cast<std::size_t>(round.count());
  // Rounds up: 60 places with those times give 2.4, so 3 a tick.
  return (members.size() * ticks + length - 1) / length;
}

// Keeps a bare pointer, so a member must be forgotten before it is destroyed.
void Heartbeat::Watch(Member& member) {
  member.place = members.size();
  members.push_back(&member);
}

void Heartbeat::Forget(Member& member) {
  std::size_t place = member.place;
  // A repeated call finds another pointer or none here and does nothing.
  if (place < members.size() && members[place] == &member) {
    // The place stays empty until the round is over, so that a member
    // moved into it could not be passed over, nor visited twice.
    members[place] = nullptr;
    ++gaps;
  }
}

void Heartbeat::Visit(std::chrono::steady_clock::time_point now) {
  std::size_t share = Share();
  for (std::size_t i = 0; i < share; ++i) {
    // Places are renumbered only here, between rounds.
    if (cursor >= members.size()) {
      cursor = 0;
      Close();
    }
    // Close may have removed the last places.
    if (members.empty()) {
      return;
    }
    // A beat may end the member, or others.
    if (Member* member = members[cursor++]) {
      member->Beat(now);
    }
  }
}

void Heartbeat::Close() {
  if (gaps == 0) {
    return;
  }
  std::erase(members, nullptr);
  for (std::size_t place = 0; place < members.size(); ++place) {
    members[place]->place = place;
  }
  gaps = 0;
}

ServerThread::ServerThread(boost::asio::io_context& io, std::uint32_t keepAliveMs)
    : io(io), readBuffer(READ_BUFFER_BYTES), beats(keepAliveMs), heartbeat(io) {}

void ServerThread::FlushSoon(std::shared_ptr<Session> session) {
  unflushed.push_back(std::move(session));
  // Only the first session listed posts a flush; later ones join it.
  if (unflushed.size() == 1) {
    boost::asio::post(io, [this] { Flush(); });
  }
}

void ServerThread::Unlist(const Session& session) {
  std::erase_if(unflushed, [&](const auto& listed) { return listed.get() == &session; });
}

void ServerThread::Flush() {
  LoopTurn turn(Stats);
  // Sessions listed during the loop go to the emptied list and post a new turn.
  flushing.swap(unflushed);
  for (auto& session : flushing) {
    session->Flush();
  }
  flushing.clear();
}

void ServerThread::Watch(Session& session) { beats.Watch(session); }

void ServerThread::Forget(Session& session) { beats.Forget(session); }

void ServerThread::StartHeartbeat() {
  heartbeat.expires_after(beats.Tick());
  heartbeat.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Beat();
    }
  });
}

void ServerThread::StopHeartbeat() { heartbeat.cancel(); }

void ServerThread::Beat() {
  {
    LoopTurn turn(Stats);
    beats.Visit(std::chrono::steady_clock::now());
  }
  // Counts from the previous expiry, not from now, so delays do not add up.
  heartbeat.expires_at(heartbeat.expiry() + beats.Tick());
  heartbeat.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Beat();
    }
  });
}

}  // namespace Net
