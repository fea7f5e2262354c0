/*
 * Runs queued functions on a fixed set of threads and lets callers wait for signals. Queue adds to
 * the back of one deque guarded by the mutex; Work on the workers and HelpUntilSet on a waiting
 * caller take from its front and run the item with the mutex released. Nothing here sets a
 * DoneSignal: the work itself must do it, or its waiters block for ever.
 */
#include "engine/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

#include "engine/Log.h"

namespace Engine {

void DoneSignal::Set() {
  set.store(true, std::memory_order_release);
  set.notify_all();
}

void DoneSignal::Wait() const {
  while (!set.load(std::memory_order_acquire)) set.wait(false, std::memory_order_acquire);
}

void DoneSignal::WaitAll(const std::vector<DoneSignal*>& handles) {
  for (const DoneSignal* h : handles) h->Wait();
}

ThreadPool& ThreadPool::Shared() {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  static ThreadPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  return pool;
}

ThreadPool::ThreadPool(int threads) {
  workers.reserve(static_cast<size_t>(std::max(0, threads)));
  for (int i = 0; i < threads; ++i) {
    try {
      workers.emplace_back([this] { Work(); });
    } catch (const std::system_error& e) {
      // Letting the exception out would destroy the joinable threads already started, which
      // terminates the program.
      Log::Error("thread pool: started {} of {} workers: {}", workers.size(), threads, e.what());
      break;
    }
  }
}

ThreadPool::~ThreadPool() {
  {
    // Setting the flag under the mutex keeps a worker that is between its check and its sleep from
    // missing the notification.
    std::lock_guard lock(mutex);
    stopping = true;
  }
  ready.notify_all();
  for (std::thread& t : workers) t.join();
}

void ThreadPool::Queue(std::function<void()> work) {
  if (workers.empty()) {
    Run(work);
    return;
  }
  {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(work));
  }
  ready.notify_one();
}

void ThreadPool::HelpUntilSet(const std::vector<DoneSignal*>& handles) {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex);
      if (queue.empty()) break;
      work = std::move(queue.front());
      queue.pop_front();
    }
    Run(work);
  }
  // What is left already runs on workers. Waking a sleeping thread takes
  // tens of microseconds, so for a short while look again instead of
  // sleeping, yielding the core to anyone who needs it.
  auto allSet = [&handles] {
    return std::all_of(handles.begin(), handles.end(), [](const DoneSignal* h) { return h->IsSet(); });
  };
  auto until = std::chrono::steady_clock::now() + HELP_SPIN;
  while (!allSet() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  DoneSignal::WaitAll(handles);
}

void ThreadPool::Work() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [this] { return stopping || !queue.empty(); });
      // The wait has ended, so an empty queue means stopping; until then a stopping pool still
      // drains its items.
      if (queue.empty()) return;
      work = std::move(queue.front());
      queue.pop_front();
    }
    Run(work);
  }
}

void ThreadPool::Run(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    Log::Error("thread pool: a work item failed: {}", e.what());
  } catch (...) {
    Log::Error("thread pool: a work item failed");
  }
}

}  // namespace Engine
