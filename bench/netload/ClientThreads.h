#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace NetLoad {

/// A few threads, each running an I/O context of its own. A client lives on
/// one of them for its whole life, so clients of one thread share state
/// without locks.
class ClientThreads {
 public:
  explicit ClientThreads(int count);
  /// Joins the threads if Join has not.
  ~ClientThreads();

  ClientThreads(const ClientThreads&) = delete;
  ClientThreads& operator=(const ClientThreads&) = delete;

  int Count() const { return static_cast<int>(contexts.size()); }
  boost::asio::io_context& Io(int index) { return *contexts[index]; }

  /// Runs `work(index)` on every thread and waits until all have run it.
  void OnEach(const std::function<void(int)>& work);

  /// Lets each context run out of work, then joins its thread; everything
  /// still pending (reads, timers) must be ended first.
  void Join();

 private:
  using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

  std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
  std::vector<Guard> guards;
  std::vector<std::thread> threads;
};

}  // namespace NetLoad
