/*
 * Keeps one hiredis connection to the shared store on an asio io_context and passes each reply to
 * the handler given with its command. Start resolves the host and tries its addresses in turn; the
 * link counts as connected once a first command is answered. A failed or broken connection goes to
 * Fail, which moves on to the next address or reports the link unreachable and schedules another
 * round from name resolution. The mutex guards only the last error and the latency figures.
 */
#include "net/cluster/StoreLink.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <algorithm>

#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "net/cluster/StoreSocket.h"

namespace Net::Cluster {

using Clock = std::chrono::steady_clock;

namespace {

// hiredis frees a reply once its callback returns, so texts and nested arrays are copied out in
// full. Texts are taken by length, as they may hold zero bytes.
StoreReply Copy(const redisReply& reply) {
  StoreReply out;
  switch (reply.type) {
    case REDIS_REPLY_STRING:
      out.Type = StoreReply::Kind::Text;
      out.Text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_STATUS:
      out.Type = StoreReply::Kind::Status;
      out.Text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_ERROR:
      out.Type = StoreReply::Kind::Error;
      out.Text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_INTEGER:
      out.Type = StoreReply::Kind::Integer;
      out.Integer = reply.integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.Type = StoreReply::Kind::Array;
      out.Items.reserve(reply.elements);
      for (std::size_t i = 0; i < reply.elements; ++i) out.Items.push_back(Copy(*reply.element[i]));
      break;
    default:
      out.Type = StoreReply::Kind::Nil;
  }
  return out;
}

std::string Cause(const redisAsyncContext* context) {
  return context->errstr != nullptr && context->errstr[0] != '\0' ? context->errstr : "closed by the store";
}

constexpr std::size_t RECENT = 64;

}  // namespace

const char* StateName(LinkState state) {
  switch (state) {
    case LinkState::Connecting: return "connecting";
    case LinkState::Connected: return "connected";
    case LinkState::Unreachable: return "unreachable";
  }
  return "unknown";
}

// Travels through hiredis as the command's raw data pointer. OnReply takes it back and deletes it;
// SendOn does so when hiredis refuses the command.
struct StoreLink::Pending {
  StoreLink* link;
  ReplyHandler done;
  Clock::time_point sent;
};

StoreLink::StoreLink(boost::asio::io_context& io, StoreAddress address, LinkSettings settings)
    : io(io),
      address(std::move(address)),
      settings(settings),
      resolver(io),
      retryTimer(io),
      connectTimer(io),
      watchdog(io),
      retryDelay(settings.FirstRetry),
      jitter(std::random_device{}()) {}

// redisAsyncFree runs the callbacks of the commands in flight, and `closing` makes them return
// without calling their handlers. Resetting `alive` stops the handlers already queued on the
// io_context, which cancelling a timer cannot recall.
StoreLink::~StoreLink() {
  closing = true;
  alive.reset();
  resolver.cancel();
  retryTimer.cancel();
  connectTimer.cancel();
  watchdog.cancel();
  if (context != nullptr) {
    redisAsyncContext* gone = context;
    context = nullptr;
    redisAsyncFree(gone);
  }
}

void StoreLink::Start() {
  if (started) return;
  started = true;
  Open();
}

void StoreLink::Open() {
  std::weak_ptr<bool> life = alive;
  // Resolving here rather than in hiredis, whose connect would look the
  // name up on this thread and block it.
  resolver.async_resolve(address.Host, std::to_string(address.Port),
                         [this, life](const boost::system::error_code& ec,
                                      const boost::asio::ip::tcp::resolver::results_type& results) {
                           if (life.expired() || ec == boost::asio::error::operation_aborted) return;
                           // After a failed lookup, the addresses of an earlier round are used up
                           // or `ready` is still set, so Fail goes on to Retry and not to an old
                           // address.
                           if (ec || results.empty()) {
                             Fail("cannot find " + address.Host + ": " + ec.message(), false);
                             return;
                           }
                           // A name may stand for several addresses (localhost for
                           // ::1 and 127.0.0.1), and the store may listen on one only.
                           addresses.clear();
                           for (const auto& result : results) {
                             std::string ip = result.endpoint().address().to_string();
                             if (std::find(addresses.begin(), addresses.end(), ip) == addresses.end()) {
                               addresses.push_back(ip);
                             }
                           }
                           tried = 0;
                           ready = false;
                           Connect(addresses.front());
                         });
}

void StoreLink::Connect(const std::string& ip) {
  redisAsyncContext* made = redisAsyncConnect(ip.c_str(), address.Port);
  if (made == nullptr) {
    Fail("cannot make a connection to " + address.Text(), false);
    return;
  }
  if (made->err != 0) {
    std::string why = Cause(made);
    redisAsyncFree(made);
    Fail("cannot connect to " + address.Text() + ": " + why, false);
    return;
  }
  context = made;
  made->data = this;
  redisEnableKeepAlive(&made->c);
  socket = StoreSocket::Attach(io, made);
  redisAsyncSetDisconnectCallback(made, &StoreLink::OnDisconnect);
  // The first chance to write says the connection is made; hiredis asks
  // for it when the connect handler is set, so the hooks come first.
  redisAsyncSetConnectCallback(made, &StoreLink::OnConnect);

  std::weak_ptr<bool> life = alive;
  connectTimer.expires_after(settings.ConnectTimeout);
  connectTimer.async_wait([this, life, made](const boost::system::error_code& ec) {
    // One deadline covers both the connection and the first answer. Comparing with `made` keeps a
    // late expiry from failing a newer connection.
    if (life.expired() || ec || context != made || state == LinkState::Connected) return;
    Fail("no answer from " + address.Text() + " within " + std::to_string(settings.ConnectTimeout.count()) + " ms",
         true);
  });
}

void StoreLink::OnConnect(const redisAsyncContext* made, int status) {
  auto* link = static_cast<StoreLink*>(made->data);
  if (link->closing || link->context != made) return;
  if (status != REDIS_OK) {
    // hiredis frees the context when this returns.
    link->context = nullptr;
    // The context is cleared before this call, because Fail may connect to the next address and
    // set it anew.
    link->Fail("cannot connect to " + link->address.Text() + ": " + Cause(made), false);
    return;
  }
  link->OnConnected();
}

void StoreLink::OnConnected() {
  // The connection counts as made once the store has answered, on the
  // chosen database.
  std::vector<std::string> hello = {"PING"};
  if (address.Database != 0) hello = {"SELECT", std::to_string(address.Database)};
  SendOn(std::move(hello), [this](StoreReply reply) {
    // A reply lost with the connection has reached Fail already; calling it again would skip an
    // address.
    if (reply.Type == StoreReply::Kind::LinkDown) return;
    if (reply.Failed()) {
      Fail("the store at " + address.Text() + " refused the first command: " + reply.Text, true);
      return;
    }
    OnReady();
  });
}

void StoreLink::OnReady() {
  ready = true;
  connectTimer.cancel();
  // The delay starts over only once a command is answered, so a store that accepts connections but
  // refuses the first command is still retried more and more slowly, up to the limit.
  retryDelay = settings.FirstRetry;
  if (state == LinkState::Unreachable) spdlog::info("the shared store at {} is reachable again", address.Text());
  SetState(LinkState::Connected);
  Watch();
}

void StoreLink::OnDisconnect(const redisAsyncContext* gone, int) {
  auto* link = static_cast<StoreLink*>(gone->data);
  // When OnReply or Fail has already dealt with the break, `context` no longer matches and the
  // break is not reported twice.
  if (link->closing || link->context != gone) return;
  link->context = nullptr;
  link->Fail("the connection to " + link->address.Text() + " broke: " + Cause(gone), false);
}

void StoreLink::OnReply(redisAsyncContext* from, void* reply, void* data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  StoreLink* link = pending->link;
  if (link->closing) return;
  // Replies come in the order the commands were sent, so the front is the time of the one answered
  // here.
  if (!link->inFlight.empty()) link->inFlight.pop_front();
  if (reply == nullptr) {
    // hiredis is letting the connection go and answers what was in flight
    // with nothing: the link is down before any handler hears of it.
    if (link->context == from) {
      link->context = nullptr;
      link->Fail("the connection to " + link->address.Text() + " broke: " + Cause(from), false);
    }
    pending->done(StoreReply::Down(link->LastError()));
    return;
  }
  link->Record(Clock::now() - pending->sent);
  pending->done(Copy(*static_cast<redisReply*>(reply)));
}

// `release` is true when the link still holds a live connection that must be freed here, and false
// when none was made or hiredis is already dropping it.
void StoreLink::Fail(const std::string& why, bool release) {
  {
    std::lock_guard lock(figures);
    lastError = why;
  }
  connectTimer.cancel();
  watchdog.cancel();
  if (!ready && tried + 1 < addresses.size()) {
    // No command of a caller is in flight before the link is ready.
    if (release && context != nullptr) {
      redisAsyncContext* gone = context;
      context = nullptr;
      redisAsyncFree(gone);
    }
    spdlog::debug("the shared store is not at {}: {}", addresses[tried], why);
    Connect(addresses[++tried]);
    return;
  }
  if (state != LinkState::Unreachable) {
    spdlog::warn("the shared store is unreachable: {}", why);
  } else {
    spdlog::debug("the shared store is still unreachable: {}", why);
  }
  // The state changes before the connection is freed, since freeing answers the commands in flight
  // with nothing, and a handler that sends again at once must find the link down.
  SetState(LinkState::Unreachable);
  if (release && context != nullptr) {
    redisAsyncContext* gone = context;
    context = nullptr;
    redisAsyncFree(gone);
  }
  Retry();
}

// Waits the current delay plus a random part of up to a fifth, so that nodes cut off together do
// not all return together. With a first delay of 500 ms and a longest of 2000, the waits are 500
// to 600 ms, 1000 to 1200, then 2000 to 2400 from there on.
void StoreLink::Retry() {
  auto spread = std::uniform_int_distribution<long long>(0, retryDelay.count() / 5)(jitter);
  retryTimer.expires_after(retryDelay + std::chrono::milliseconds(spread));
  retryDelay = std::min(retryDelay * 2, settings.LongestRetry);
  std::weak_ptr<bool> life = alive;
  retryTimer.async_wait([this, life](const boost::system::error_code& ec) {
    if (life.expired() || ec) return;
    Open();
  });
}

// Looks four times per timeout at the oldest command in flight; if that one is in time, so are the
// later ones. With a timeout of 2000 ms it looks every 500, so silence is noticed after roughly
// 2500 ms at the latest.
void StoreLink::Watch() {
  auto every = std::max(settings.CommandTimeout / 4, std::chrono::milliseconds(10));
  watchdog.expires_after(every);
  std::weak_ptr<bool> life = alive;
  watchdog.async_wait([this, life](const boost::system::error_code& ec) {
    if (life.expired() || ec || state != LinkState::Connected || context == nullptr) return;
    if (!inFlight.empty() && Clock::now() - inFlight.front() > settings.CommandTimeout) {
      Fail("no answer from " + address.Text() + " within " + std::to_string(settings.CommandTimeout.count()) + " ms",
           true);
      return;
    }
    Watch();
  });
}

void StoreLink::SetState(LinkState next) {
  // Handlers hear of changes only: a further failed retry sets Unreachable again and returns here.
  if (state.exchange(next) == next) return;
  // A copy: a handler may stop watching, or start.
  auto handlers = stateHandlers;
  for (auto& [id, handler] : handlers) handler(next);
}

void StoreLink::Send(std::vector<std::string> args, ReplyHandler done) {
  if (state != LinkState::Connected || context == nullptr) {
    FailSoon(std::move(done), "the shared store is unreachable: " + LastError());
    return;
  }
  SendOn(std::move(args), std::move(done));
}

void StoreLink::SendOn(std::vector<std::string> args, ReplyHandler done) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  argv.reserve(args.size());
  lengths.reserve(args.size());
  // The lengths let an argument hold any bytes. hiredis copies the command into its own buffer, so
  // the arguments need to live only until the call returns.
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  auto* pending = new Pending{this, std::move(done), Clock::now()};
  if (redisAsyncCommandArgv(context, &StoreLink::OnReply, pending, static_cast<int>(argv.size()), argv.data(),
                            lengths.data()) != REDIS_OK) {
    ReplyHandler refused = std::move(pending->done);
    delete pending;
    FailSoon(std::move(refused), "the connection to the shared store is closing");
    return;
  }
  inFlight.push_back(pending->sent);
}

void StoreLink::FailSoon(ReplyHandler done, std::string why) {
  std::weak_ptr<bool> life = alive;
  // Posted rather than called, so that a caller's handler does not run inside its own Send. If the
  // link is destroyed first, the handler is dropped uncalled.
  boost::asio::post(io, [life, done = std::move(done), why = std::move(why)]() {
    if (!life.expired()) done(StoreReply::Down(why));
  });
}

// Keeps the latest 64 round trips in a ring: the list grows until it is full, then the oldest is
// overwritten.
void StoreLink::Record(Clock::duration roundTrip) {
  std::lock_guard lock(figures);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(roundTrip);
  if (recent.size() < RECENT) {
    recent.push_back(micros);
  } else {
    recent[recentNext] = micros;
  }
  recentNext = (recentNext + 1) % RECENT;
  ++answered;
}

RoundTrips StoreLink::Latency() const {
  std::lock_guard lock(figures);
  RoundTrips out;
  out.Answered = answered;
  if (recent.empty()) return out;
  // The newest entry lies just before the next slot: after 3 answers that is (3 + 63) % 64 = 2,
  // and after 64, when the slot has wrapped to 0, it is 63.
  out.Last = recent[(recentNext + RECENT - 1) % RECENT];
  auto sorted = recent;
  std::sort(sorted.begin(), sorted.end());
  // For an even number this is the upper of the two middle values: the third of four.
  out.Median = sorted[sorted.size() / 2];
  out.Longest = sorted.back();
  return out;
}

std::string StoreLink::LastError() const {
  std::lock_guard lock(figures);
  return lastError;
}

// The handler is not told the present state, only later changes. The number returned is the one
// StopWatching takes.
int StoreLink::WhenStateChanges(StateHandler handler) {
  stateHandlers.emplace_back(nextHandler, std::move(handler));
  return nextHandler++;
}

void StoreLink::StopWatching(int id) {
  std::erase_if(stateHandlers, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Net::Cluster
