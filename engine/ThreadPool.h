#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

/// A signal that threads wait for. Once set it stays set: every wait on it
/// returns at once from then on. Setting it publishes everything the setting
/// thread wrote before, to every thread whose wait has returned.
class DoneSignal {
 public:
  DoneSignal() = default;
  DoneSignal(const DoneSignal&) = delete;
  DoneSignal& operator=(const DoneSignal&) = delete;

  void Set();
  bool IsSet() const { return set.load(std::memory_order_acquire); }
  /// Blocks until the handle is set, with no time limit.
  void Wait() const;
  /// Blocks until every one of `handles` is set.
  static void WaitAll(const std::vector<DoneSignal*>& handles);

 private:
  std::atomic<bool> set{false};
};

/// Worker threads that run queued work items, oldest first, as many at the
/// same time as there are workers. A work item that throws is logged and
/// ends there; the worker goes on with the next one.
class ThreadPool {
 public:
  /// The program's pool, one worker per hardware thread, created on first use
  /// and kept until the program ends.
  static ThreadPool& Shared();

  /// Starts `threads` workers. If the system refuses to start any, Queue runs
  /// each work item on the calling thread instead, so nothing waits for ever.
  explicit ThreadPool(int threads);
  /// Runs what is still queued, then stops the workers.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void Queue(std::function<void()> work);
  /// Blocks until every one of `handles` is set, running queued work items,
  /// oldest first, on the calling thread meanwhile: an item that no worker
  /// has taken yet starts at once instead of after a worker wakes up. Once
  /// the queue is empty it looks at the handles for a short while before it
  /// sleeps.
  void HelpUntilSet(const std::vector<DoneSignal*>& handles);
  int ThreadCount() const { return static_cast<int>(workers.size()); }

 private:
  static constexpr std::chrono::microseconds HELP_SPIN{200};

  void Work();
  static void Run(const std::function<void()>& work);

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> workers;
  bool stopping = false;
};

}  // namespace Engine
