// Work items on the thread pool and the wait handles that tell the waiting
// thread they are done.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace {

using Engine::ThreadPool;
using Engine::DoneSignal;

TEST(ThreadPoolTest, AHandleStaysSetOnceSet) {
  DoneSignal handle;
  EXPECT_FALSE(handle.IsSet());
  handle.Set();
  // Setting twice must be harmless, and neither Wait nor WaitAll may clear the handle: if one did,
  // the waits below would block for good.
  handle.Set();
  EXPECT_TRUE(handle.IsSet());
  handle.Wait();
  // The same handle may appear twice in one list.
  DoneSignal::WaitAll({&handle, &handle});
  EXPECT_TRUE(handle.IsSet());
}

TEST(ThreadPoolTest, WaitAllReturnsOnceEveryItemHasSetItsHandleAndSeesTheirWrites) {
  ThreadPool pool(4);
  constexpr int ITEMS = 16;
  std::vector<std::unique_ptr<DoneSignal>> handles;
  // The items write plain values without a lock. Each has its own element, and setting the handle
  // must make the write visible to the thread that waited for it.
  std::vector<long> sums(ITEMS, 0);
  std::vector<std::thread::id> threads(ITEMS);
  std::vector<DoneSignal*> waits;
  for (int i = 0; i < ITEMS; ++i) {
    handles.push_back(std::make_unique<DoneSignal>());
    waits.push_back(handles.back().get());
    pool.Queue([&, i] {
      // Item 0 adds up 1 to 1000 and item 15 adds up 1 to 16000, so the items finish at different
      // times and the wait has to cover the slowest.
      for (int k = 1; k <= 1000 * (i + 1); ++k) sums[i] += k;
      threads[i] = std::this_thread::get_id();
      handles[i]->Set();
    });
  }
  DoneSignal::WaitAll(waits);
  for (int i = 0; i < ITEMS; ++i) {
    // The sum of 1 to n is n(n + 1) / 2, which is 500500 for item 0.
    long n = 1000L * (i + 1);
    EXPECT_EQ(sums[i], n * (n + 1) / 2) << i;
    EXPECT_NE(threads[i], std::this_thread::get_id());
  }
}

TEST(ThreadPoolTest, AFailingItemIsLoggedAndTheWorkerGoesOn) {
  Engine::Log::TakeLines();
  // With a single worker the second item can run only if that worker survived the exception, and
  // by then the failure has been logged.
  ThreadPool pool(1);
  DoneSignal after;
  pool.Queue([] { throw std::runtime_error("out of nodes"); });
  pool.Queue([&] { after.Set(); });
  after.Wait();
  bool logged = false;
  for (const auto& line : Engine::Log::TakeLines())
    logged |= line == "thread pool: a work item failed: out of nodes";
  EXPECT_TRUE(logged);
}

TEST(ThreadPoolTest, APoolWithoutWorkersRunsItemsOnTheCallingThread) {
  ThreadPool pool(0);
  EXPECT_EQ(pool.ThreadCount(), 0);
  std::thread::id ranOn;
  // Without workers, Queue runs the item before it returns, so the result can be read at once with
  // no handle.
  pool.Queue([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ThreadPoolTest, StoppingRunsWhatIsStillQueued) {
  std::atomic<int> ran = 0;
  DoneSignal release;
  {
    ThreadPool pool(1);
    // Holds the only worker, so the counting items pile up behind it until the release.
    pool.Queue([&] { release.Wait(); });
    for (int i = 0; i < 5; ++i) pool.Queue([&] { ++ran; });
    // Released before the pool is destroyed at the end of this block, because the worker could not
    // finish while it is still waiting. The count is read after the block, when the destructor has
    // let the queue run out.
    release.Set();
  }
  EXPECT_EQ(ran, 5);
}

TEST(ThreadPoolTest, AHelpingWaitRunsWhatNoWorkerHasTakenOnTheCallingThread) {
  ThreadPool pool(1);
  DoneSignal started, gate;
  pool.Queue([&] {
    started.Set();
    gate.Wait();
  });
  // Without this wait the helping thread could pick up the blocking item itself and wait on a gate
  // that it opens only further down.
  started.Wait();  // the only worker is now held
  constexpr int ITEMS = 3;
  DoneSignal done[ITEMS];
  std::thread::id ranOn[ITEMS];
  for (int i = 0; i < ITEMS; ++i)
    pool.Queue([&, i] {
      ranOn[i] = std::this_thread::get_id();
      done[i].Set();
    });
  // The calling thread must run the three items itself, as the worker stays blocked until the gate
  // opens. An ordinary wait would never return here.
  pool.HelpUntilSet({&done[0], &done[1], &done[2]});
  for (int i = 0; i < ITEMS; ++i) EXPECT_EQ(ranOn[i], std::this_thread::get_id()) << i;
  gate.Set();
}

TEST(ThreadPoolTest, AHelpingWaitAlsoEndsWhenAWorkerSetsTheHandle) {
  ThreadPool pool(2);
  DoneSignal gate, done;
  long sum = 0;
  pool.Queue([&] {
    gate.Wait();
    for (int k = 1; k <= 1000; ++k) sum += k;
    done.Set();
  });
  // Usually a worker has taken the item before the wait begins, so the wait
  // has nothing to run and must notice the worker's signal; if it runs the
  // item itself, the gate opens from another thread all the same.
  std::thread opener([&] { gate.Set(); });
  pool.HelpUntilSet({&done});
  opener.join();
  // The sum of 1 to 1000 is 1000 * 1001 / 2.
  EXPECT_EQ(sum, 500500);
}

TEST(ThreadPoolTest, TheSharedPoolIsMadeOnceWithAWorkerPerHardwareThread) {
  ThreadPool& shared = ThreadPool::Shared();
  EXPECT_EQ(&shared, &ThreadPool::Shared());
  // The standard lets hardware_concurrency return 0 when the number is unknown, and the shared
  // pool then still has one worker.
  EXPECT_EQ(shared.ThreadCount(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace
