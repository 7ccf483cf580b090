#pragma once
// Runs a task on a thread of its own every `interval` until destroyed; the
// destructor waits for a run in progress.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace frogrank {

class Periodic {
public:
    Periodic(std::chrono::milliseconds interval, std::function<void()> task)
        : thread_([this, interval, task = std::move(task)](std::stop_token stop) {
              std::unique_lock lock(mutex_);
              while (!stop.stop_requested()) {
                  lock.unlock();
                  task();
                  lock.lock();
                  wake_.wait_for(lock, stop, interval, [] { return false; });
              }
          }) {}

private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

}  // namespace frogrank
