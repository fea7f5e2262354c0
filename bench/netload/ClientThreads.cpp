/*
 * Runs one io_context per thread, held open by work guards from construction until Join releases
 * them.
 */
#include "ClientThreads.h"

#include <latch>

#include <boost/asio/post.hpp>

namespace NetLoad {

ClientThreads::ClientThreads(int count) {
  for (int i = 0; i < count; ++i) {
    contexts.push_back(std::make_unique<boost::asio::io_context>(1));
    // Must exist before the thread starts, or run() would return at once for lack of work.
    guards.push_back(boost::asio::make_work_guard(*contexts.back()));
  }
  for (auto& io : contexts) {
    threads.emplace_back([&io = *io] { io.run(); });
  }
}

ClientThreads::~ClientThreads() { Join(); }

// Must be called from outside these threads: a handler waiting here would block the very thread
// that has to count down.
void ClientThreads::OnEach(const std::function<void(int)>& work) {
  std::latch done(Count());
  for (int i = 0; i < Count(); ++i) {
    boost::asio::post(*contexts[i], [&work, &done, i] {
      work(i);
      done.count_down();
    });
  }
  done.wait();
}

void ClientThreads::Join() {
  for (Guard& guard : guards) {
    guard.reset();
  }
  for (std::thread& thread : threads) {
    if (thread.joinable()) {
      thread.join();
    }
  }
}

}  // namespace NetLoad
