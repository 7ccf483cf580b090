#pragma once
// Callers that arrive while a batch is being committed wait and go together in
// the next one, so many writes share one disk sync (or one notice). The caller
// that finds nobody committing commits everything queued so far itself.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frogrank {

template <class Item>
class GroupCommit {
public:
    using Clock = std::chrono::steady_clock;

    // Queues `item`, sees its batch through `commit(std::vector<Item*>&)`,
    // which may fill in results, and returns the item as committed. Nullopt
    // when `until` passes first; the item then still goes with a later batch.
    template <class Commit>
    std::optional<Item> submit(Item item, Commit&& commit, Clock::time_point until = Clock::time_point::max()) {
        auto pending = std::make_shared<Pending>(Pending{std::move(item), false});
        std::unique_lock lock(mutex_);
        queue_.push_back(pending);
        while (!pending->done) {
            if (committing_) {
                if (until == Clock::time_point::max()) done_.wait(lock);
                else if (done_.wait_until(lock, until) == std::cv_status::timeout && !pending->done)
                    return std::nullopt;
                continue;
            }
            committing_ = true;
            auto batch = std::move(queue_);
            queue_.clear();
            lock.unlock();
            std::vector<Item*> items;
            items.reserve(batch.size());
            for (auto& p : batch) items.push_back(&p->item);
            commit(items);
            lock.lock();
            committing_ = false;
            for (auto& p : batch) p->done = true;
            done_.notify_all();
        }
        return std::move(pending->item);
    }

private:
    struct Pending {
        Item item;
        bool done = false;
    };
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::shared_ptr<Pending>> queue_;
    bool committing_ = false;
};

}  // namespace frogrank
