#pragma once
// Blocks handed from a reader thread to the thread that takes them, a few at most
// waiting: the reader reads the next block while the taker works on this one, and
// memory stays that of a few blocks whatever the size of the whole.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template <class Block>
class BlockPipe {
public:
    explicit BlockPipe(size_t capacity) : capacity_(capacity) {}

    // Reader: waits for room; false once the taker stopped taking.
    bool Put(Block block) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || blocks_.size() < capacity_; });
        if (stopped_) return false;
        blocks_.push_back(std::move(block));
        ready_.notify_one();
        return true;
    }
    // Reader: there are no more blocks.
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

    // Taker: the next block, waiting for it; nothing once the reader closed and all are taken.
    std::optional<Block> Take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !blocks_.empty(); });
        if (blocks_.empty()) return std::nullopt;
        Block block = std::move(blocks_.front());
        blocks_.pop_front();
        room_.notify_one();
        return block;
    }
    // Taker: takes no more; a reader waiting for room is let go.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        blocks_.clear();
        room_.notify_all();
    }

private:
    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Block> blocks_;
    bool closed_ = false;
    bool stopped_ = false;
};
