#pragma once

#include <mutex>

namespace Net {

/// The hub's lobby lock. Every I/O thread takes it for a few microseconds
/// at a time, so a thread that finds it taken tries again for a moment
/// before it sleeps: putting a thread to sleep and waking it costs more
/// than the wait, and a chain of such wake-ups would hold every thread up.
class LobbyMutex {
 public:
  void lock() {
    for (int i = 0; i < SPINS; ++i) {
      if (mutex.try_lock()) {
        return;
      }
      Relax();
    }
    mutex.lock();
  }
  bool try_lock() { return mutex.try_lock(); }
  void unlock() { mutex.unlock(); }

 private:
  static constexpr int SPINS = 200;

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::mutex mutex;
};

}  // namespace Net
