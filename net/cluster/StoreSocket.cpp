/*
 * Connects hiredis's event hooks to one-shot asio waits on the connection's descriptor. A hook
 * records what hiredis wants and arms a wait; when the wait ends, its handler calls hiredis and
 * arms again while the wish stands. The handlers share ownership of the object, and a null
 * `context` tells them that hiredis has let the connection go. Writes run with SIGPIPE held back.
 */
#include "net/cluster/StoreSocket.h"

#include <hiredis/async.h>
#include <pthread.h>
#include <signal.h>

namespace Net::Cluster {

namespace {

// hiredis writes with write(2), which raises SIGPIPE on a connection the
// store has closed; that signal would end the whole server. While one of
// these lives, this thread holds SIGPIPE back, and a SIGPIPE raised in the
// meantime is taken away before the thread's mask is restored.
class QuietPipe {
 public:
  QuietPipe() {
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending before the write is not ours, so the destructor must leave it in
    // place.
    wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
  }
  ~QuietPipe() {
    if (!wasPending) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        timespec none{0, 0};
        // The zero timeout takes the signal without blocking. This has to come before the old mask
        // returns, or the pending signal would be delivered at that moment.
        sigtimedwait(&pipe, nullptr, &none);
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;

 private:
  sigset_t pipe;
  sigset_t before;
  bool wasPending = false;
};
}  // namespace

std::shared_ptr<StoreSocket> StoreSocket::Attach(boost::asio::io_context& io, redisAsyncContext* context) {
  auto made = std::make_shared<StoreSocket>(io, context->c.fd, context);
  // hiredis holds a plain pointer here, not a share of ownership.
  context->ev.data = made.get();
  context->ev.addRead = &StoreSocket::AddRead;
  context->ev.delRead = &StoreSocket::DelRead;
  context->ev.addWrite = &StoreSocket::AddWrite;
  context->ev.delWrite = &StoreSocket::DelWrite;
  context->ev.cleanup = &StoreSocket::Cleanup;
  return made;
}

StoreSocket::StoreSocket(boost::asio::io_context& io, int fd, redisAsyncContext* context)
    : socket(io, fd), context(context) {}

void StoreSocket::ArmRead() {
  // At most one read wait is outstanding, however often hiredis asks.
  if (readArmed || context == nullptr) return;
  readArmed = true;
  socket.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                    [self = shared_from_this()](const boost::system::error_code& ec) {
                      self->readArmed = false;
                      // The wish may have been withdrawn, or the connection cleaned up, while the
                      // wait was pending.
                      if (ec || self->context == nullptr || !self->wantRead) return;
                      redisAsyncHandleRead(self->context);
                      // The call above can run `Cleanup`, so `context` is looked at again. If
                      // hiredis already asked for more through `AddRead` during that call,
                      // `readArmed` is set and this does nothing.
                      if (self->context != nullptr && self->wantRead) self->ArmRead();
                    });
}

void StoreSocket::ArmWrite() {
  if (writeArmed || context == nullptr) return;
  writeArmed = true;
  socket.async_wait(boost::asio::posix::stream_descriptor::wait_write,
                    [self = shared_from_this()](const boost::system::error_code& ec) {
                      self->writeArmed = false;
                      if (ec || self->context == nullptr || !self->wantWrite) return;
                      {
                        QuietPipe quiet;
                        redisAsyncHandleWrite(self->context);
                      }
                      if (self->context != nullptr && self->wantWrite) self->ArmWrite();
                    });
}

void StoreSocket::AddRead(void* data) {
  Of(data).wantRead = true;
  Of(data).ArmRead();
}

// A pending wait is left to run out; its handler finds the flag cleared and does not call hiredis.
void StoreSocket::DelRead(void* data) { Of(data).wantRead = false; }

void StoreSocket::AddWrite(void* data) {
  Of(data).wantWrite = true;
  Of(data).ArmWrite();
}

void StoreSocket::DelWrite(void* data) { Of(data).wantWrite = false; }

void StoreSocket::Cleanup(void* data) {
  StoreSocket& watched = Of(data);
  watched.context = nullptr;
  watched.wantRead = watched.wantWrite = false;
  boost::system::error_code ignored;
  watched.socket.cancel(ignored);
  // Gives up the descriptor without closing it, so that destroying this object later cannot close
  // a number hiredis has closed and the system may have given to something else.
  watched.socket.release();
}

}  // namespace Net::Cluster
