/*
 * Drives pairs of clients that send each other numbered, time-stamped events through the server
 * and measures what arrives. The creator makes the room and then opens its partner, whose join
 * ends the pair's setup. From then on Pump does the sending: the shard's Tick calls it every
 * millisecond, and OnEvent calls it for the receiver's partner. Both clients of a pair must share
 * one thread, because they read each other's counters without locks.
 */
#include "RelayClient.h"

#include <algorithm>

#include "net/ErrorCode.h"

namespace NetLoad {

namespace pb = zentoro::proto;

namespace {

constexpr auto TICK = std::chrono::milliseconds(1);
// Events are numbered 1 to this, over and over.
constexpr std::uint64_t CODES = Net::MAX_EVENT_CODE;

}  // namespace

void RelayShard::Tick() {
  // Counts from the previous expiry, not from now, so a late tick does not push back all later
  // ones.
  Ticker.expires_at(Ticker.expiry() + TICK);
  Ticker.async_wait([this](boost::system::error_code ec) {
    auto now = Clock::now();
    if (ec || now >= MeasureTo) {
      Sending = false;
      return;
    }
    for (auto& client : Clients) {
      client->Pump(now);
    }
    Tick();
  });
}

RelayClient::RelayClient(boost::asio::io_context& io, std::uint16_t port, RelayShard& shard, std::size_t pair,
                         bool creates)
    : LoadClient(io, Loopback(port), shard.Speaks), shard(shard), pair(pair), creates(creates) {}

void RelayClient::OnWelcome() {
  pb::ClientMessage request;
  std::string room = "pair-" + std::to_string(pair);
  if (creates) {
    pb::CreateRoom* create = request.mutable_create_room();
    create->set_name(room);
    create->mutable_options()->set_open(true);
    create->mutable_options()->set_max_players(2);
    create->mutable_options()->set_player_ttl_ms(shard.PlayerTtlMs);
  } else {
    request.mutable_join_room()->set_name(room);
  }
  Send(request);
}

void RelayClient::OnMessage(const pb::ServerMessage& message) {
  switch (message.report_case()) {
    case pb::ServerMessage::kEvent:
      return OnEvent(message.event());
    case pb::ServerMessage::kRoomJoined:
      if (creates) {
        inSetup = false;
        // The joiner opens only now, when the room it joins by name exists. The pair's setup place
        // stays taken until the joiner is in or fails.
        partner->Open();
      } else {
        ready = true;
        SetupOver(true);
      }
      return;
    case pb::ServerMessage::kPlayerEntered:
      ready = true;
      return;
    case pb::ServerMessage::kError:
    case pb::ServerMessage::kCreateRoomFailed:
    case pb::ServerMessage::kJoinRoomFailed:
      ++shard.Errors;
      if (inSetup) {
        SetupOver(false);
      }
      return;
    default:
      return;
  }
}

void RelayClient::OnEnded(bool) {
  if (shard.Starter->Stopped) {
    return;
  }
  ++shard.Lost;
  if (inSetup) {
    SetupOver(false);
  }
}

void RelayClient::SetupOver(bool succeeded) {
  inSetup = false;
  ++(succeeded ? shard.Pairs.Ready : shard.Pairs.Failed);
  shard.Starter->Settled();
}

void RelayClient::Begin(Clock::time_point now, double phase) {
  last = now;
  credit = shard.SenderRate > 0 ? phase : 0;
}

void RelayClient::Pump(Clock::time_point now) {
  if (!shard.Sending || !ready || HasEnded()) {
    return;
  }
  double rate = shard.SenderRate;
  if (rate > 0) {
    // A sender that fell behind catches up by a few events, not by a burst.
    double cap = std::max(2.0, rate * 0.004);
    // At 5,000 events/s each millisecond earns 5, and the cap is 20, so after a 10 ms stall 20 go
    // out and not 50. The cap of at least 2 lets slow senders still collect a whole event.
    credit = std::min(cap, credit + std::chrono::duration<double>(now - last).count() * rate);
    last = now;
  }
  // One message per thread, reused: only its payload changes.
  thread_local pb::ClientMessage event = [] {
    pb::ClientMessage message;
    message.mutable_send_event()->set_receivers(pb::RECEIVERS_OTHERS);
    return message;
  }();
  bool counted = now >= shard.MeasureFrom && now < shard.MeasureTo;
  // The difference is what is still on its way to the partner. At rate 0 this window is the only
  // brake, and credit is ignored.
  while ((rate == 0 || credit >= 1) && sent - partner->received < static_cast<std::uint64_t>(shard.Window)) {
    event.mutable_send_event()->set_code(1 + sent % CODES);
    event.mutable_send_event()->mutable_payload()->set_int_value(static_cast<std::int32_t>(MicrosSinceStart(now)));
    Send(event);
    ++sent;
    credit -= 1;
    shard.Sent += counted ? 1 : 0;
  }
}

void RelayClient::OnEvent(const pb::Event& event) {
  auto now = Clock::now();
  ++received;
  CheckSequence(event.code());
  if (now >= shard.MeasureFrom && now < shard.MeasureTo) {
    std::int64_t took = MicrosSinceStart(now) - event.payload().int_value();
    ++shard.Relayed;
    shard.Latency.Add(took);
    if (shard.WindowLength.count() > 0) {
      auto window = static_cast<std::size_t>((now - shard.MeasureFrom) / shard.WindowLength);
      if (window < shard.Windows.size()) {
        shard.Windows[window].Add(took);
        ++shard.WindowRelayed[window];
      }
    }
  }
  // This arrival made room in the partner's window, so it may send again at once; a saturated
  // relay would otherwise wait for the next tick.
  partner->Pump(now);
}

void RelayClient::CheckSequence(std::uint32_t code) {
  // How far ahead of the expected number this one is: 0 in turn, a little
  // after missing ones, most of the way round when it is late or a copy.
  std::uint64_t ahead = (code + CODES - 1 - expected % CODES) % CODES;
  // With 4 expected, code 5 is in turn. Code 7 is 2 ahead: two are missing and 7 is expected next.
  // Code 4 is CODES - 1 ahead, so it counts as out of order and the expected number stays.
  if (ahead == 0) {
    ++expected;
  } else if (ahead < CODES / 2) {
    shard.Missing += ahead;
    expected += ahead + 1;
  } else {
    ++shard.OutOfOrder;
  }
}

}  // namespace NetLoad
