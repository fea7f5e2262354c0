#include "net/server/ServerThread.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "net/server/Session.h"

namespace Net {

namespace {

// Large enough for what a busy client sends between two reads.
constexpr std::size_t READ_BUFFER_BYTES = 64 * 1024;

}  // namespace

ServerThread::ServerThread(boost::asio::io_context& io, std::uint32_t keepAliveMs)
    : io(io), readBuffer(READ_BUFFER_BYTES), heartbeat(io) {
  using std::chrono::milliseconds;
  round = milliseconds(std::max<std::uint32_t>(1, keepAliveMs / 4));
  tick = std::clamp<std::chrono::steady_clock::duration>(milliseconds(keepAliveMs / 100), milliseconds(5),
                                                        milliseconds(100));
}

void ServerThread::FlushSoon(std::shared_ptr<Session> session) {
  unflushed.push_back(std::move(session));
  if (unflushed.size() == 1) {
    boost::asio::post(io, [this] { Flush(); });
  }
}

void ServerThread::Unlist(const Session& session) {
  std::erase_if(unflushed, [&](const auto& listed) { return listed.get() == &session; });
}

void ServerThread::Flush() {
  flushing.swap(unflushed);
  for (auto& session : flushing) {
    session->Flush();
  }
  flushing.clear();
}

void ServerThread::Watch(Session& session) {
  session.WatchIndex = watched.size();
  watched.push_back(&session);
}

void ServerThread::Forget(Session& session) {
  std::size_t index = session.WatchIndex;
  if (index >= watched.size() || watched[index] != &session) {
    return;
  }
  watched[index] = watched.back();
  watched[index]->WatchIndex = index;
  watched.pop_back();
}

void ServerThread::StartHeartbeat() {
  heartbeat.expires_after(tick);
  heartbeat.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Beat();
    }
  });
}

void ServerThread::StopHeartbeat() { heartbeat.cancel(); }

void ServerThread::Beat() {
  auto now = std::chrono::steady_clock::now();
  // Enough sessions that every one is visited once a round.
  std::size_t share = (watched.size() * static_cast<std::size_t>(tick.count()) + round.count() - 1) /
                      static_cast<std::size_t>(round.count());
  for (std::size_t i = 0; i < share && !watched.empty(); ++i) {
    if (cursor >= watched.size()) {
      cursor = 0;
    }
    // A beat may end the session, which then leaves its place to another.
    Session* session = watched[cursor];
    session->Beat(now);
    if (cursor < watched.size() && watched[cursor] == session) {
      ++cursor;
    }
  }
  heartbeat.expires_at(heartbeat.expiry() + tick);
  heartbeat.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Beat();
    }
  });
}

}  // namespace Net
