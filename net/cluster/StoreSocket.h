#pragma once

#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

struct redisAsyncContext;

namespace Net::Cluster {

/// Waits on a hiredis connection's socket with the io_context's own waits
/// whenever hiredis asks, through its hooks, to read or write, and hands
/// each readiness back to hiredis. The socket belongs to hiredis: the
/// descriptor is released, never closed, when hiredis cleans up, and a
/// wait still pending then ends without touching the connection.
class StoreSocket : public std::enable_shared_from_this<StoreSocket> {
 public:
  /// Sets the hooks of a connection just made. The caller keeps the socket
  /// alive until hiredis has cleaned the connection up.
  static std::shared_ptr<StoreSocket> Attach(boost::asio::io_context& io, redisAsyncContext* context);

  StoreSocket(boost::asio::io_context& io, int fd, redisAsyncContext* context);

 private:
  void ArmRead();
  void ArmWrite();

  static StoreSocket& Of(void* data) { return *static_cast<StoreSocket*>(data); }
  static void AddRead(void* data);
  static void DelRead(void* data);
  static void AddWrite(void* data);
  static void DelWrite(void* data);
  static void Cleanup(void* data);

  boost::asio::posix::stream_descriptor socket;
  redisAsyncContext* context;
  bool wantRead = false;
  bool wantWrite = false;
  bool readArmed = false;
  bool writeArmed = false;
};

}  // namespace Net::Cluster
