// A raw TCP relay for the load tool's comparisons: one thread, epoll, frames
// of a 4-byte little-endian length and the message. Each connection's
// reports collect in one buffer while a batch of readiness is handled and
// leave in one write. It speaks only what Pairing.h answers.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Pairing.h"

namespace {

using NetLoad::Reference::EVENT_TAG;

int poller = -1;

// Closed connections stay allocated with Socket at -1, so a pointer still held in the epoll batch
// or in dirty can be tested after Close.
struct Connection {
  int Socket = -1;
  Connection* Partner = nullptr;
  std::string In;
  std::string Out;
  bool Dirty = false;
  bool Waiting = false;  // for the socket to take more

  // Only queues the frame. The bytes leave in Flush, which Handle arranges by putting the
  // connection in dirty.
  void Send(std::string_view message) {
    std::uint32_t size = static_cast<std::uint32_t>(message.size());
    Out.append(reinterpret_cast<const char*>(&size), sizeof size);
    Out.append(message);
  }
};

NetLoad::Reference::Pairing<Connection> pairing;
std::vector<Connection*> dirty;

// Forget comes first, so that the partner stops forwarding here and no later join finds this
// connection in a waiting room.
void Close(Connection* c) {
  pairing.Forget(*c);
  close(c->Socket);
  c->Socket = -1;
}

void Handle(Connection* c, const char* data, std::size_t size) {
  if (!NetLoad::Reference::IsEvent(data, size)) {
    pairing.Answer(*c, data, size);
  } else if (Connection* to = c->Partner) {
    // The one tag byte of the request becomes the two of EVENT_TAG, so the message grows by one: a
    // 10-byte event leaves as 2 + 9 = 11 bytes.
    std::uint32_t length = static_cast<std::uint32_t>(size + 1);
    to->Out.append(reinterpret_cast<const char*>(&length), sizeof length);
    to->Out.append(EVENT_TAG);
    to->Out.append(data + 1, size - 1);
  } else {
    return;
  }
  // Read after Answer, because a join has just set Partner and queued a message for it. Without a
  // partner both names are c, and Dirty stops a second entry.
  Connection* to = c->Partner ? c->Partner : c;
  for (Connection* touched : {c, to}) {
    if (!touched->Out.empty() && !touched->Dirty) {
      touched->Dirty = true;
      dirty.push_back(touched);
    }
  }
}

void Read(Connection* c) {
  static char chunk[64 * 1024];
  ssize_t got;
  while ((got = read(c->Socket, chunk, sizeof chunk)) > 0) {
    c->In.append(chunk, static_cast<std::size_t>(got));
    // A short read has most likely emptied the socket. If not, epoll is level-triggered here and
    // reports it again.
    if (got < static_cast<ssize_t>(sizeof chunk)) {
      break;
    }
  }
  if (got == 0 || (got < 0 && errno != EAGAIN)) {
    return Close(c);
  }
  std::size_t at = 0;
  std::uint32_t size;
  // With 20 bytes in In, a 10-byte message moves at to 14; if the next length is 5, only 2 of its
  // bytes are there, so the loop stops and 6 bytes stay for the next read.
  while (c->In.size() - at >= sizeof size) {
    std::memcpy(&size, c->In.data() + at, sizeof size);
    if (c->In.size() - at - sizeof size < size) {
      break;
    }
    Handle(c, c->In.data() + at + sizeof size, size);
    at += sizeof size + size;
  }
  c->In.erase(0, at);
}

void Flush(Connection* c) {
  c->Dirty = false;
  if (c->Socket < 0 || c->Out.empty()) {
    return;
  }
  ssize_t put = write(c->Socket, c->Out.data(), c->Out.size());
  if (put < 0 && errno != EAGAIN) {
    return Close(c);
  }
  // A partial write keeps the unsent tail in Out, and EAGAIN keeps all of it.
  c->Out.erase(0, put < 0 ? 0 : static_cast<std::size_t>(put));
  bool wait = !c->Out.empty();
  // EPOLLOUT is asked for only while bytes are left over, since a socket with room would otherwise
  // wake epoll_wait without end.
  if (wait != c->Waiting) {
    c->Waiting = wait;
    epoll_event event{EPOLLIN | (wait ? EPOLLOUT : 0u), {.ptr = c}};
    epoll_ctl(poller, EPOLL_CTL_MOD, c->Socket, &event);
  }
}

}  // namespace

int main() {
  std::signal(SIGINT, [](int) { _exit(0); });
  // Writing to a peer that has gone then fails with EPIPE, which Flush answers with Close, instead
  // of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("tcp relay");
    return 1;
  }
  std::fprintf(stderr, "listening on 127.0.0.1:%u\n", ntohs(address.sin_port));
  poller = epoll_create1(0);
  // The null pointer marks the listener among the ready events.
  epoll_event accepting{EPOLLIN, {.ptr = nullptr}};
  epoll_ctl(poller, EPOLL_CTL_ADD, listener, &accepting);
  epoll_event ready[256];
  for (;;) {
    int count = epoll_wait(poller, ready, 256, -1);
    for (int i = 0; i < count; ++i) {
      auto* c = static_cast<Connection*>(ready[i].data.ptr);
      if (!c) {
        for (int s; (s = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
          int on = 1;
          setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
          epoll_event event{EPOLLIN, {.ptr = new Connection{s}}};
          epoll_ctl(poller, EPOLL_CTL_ADD, s, &event);
        }
        continue;
      }
      if (c->Socket >= 0 && (ready[i].events & EPOLLOUT)) {
        Flush(c);
      }
      // Errors and hang-ups arrive unasked and also go to Read, which meets them as a failed or
      // empty read.
      if (c->Socket >= 0 && (ready[i].events & ~EPOLLOUT)) {
        Read(c);
      }
    }
    for (Connection* c : dirty) {
      Flush(c);
    }
    dirty.clear();
    // Closed connections are not freed: the bench's processes are short-lived.
  }
}
