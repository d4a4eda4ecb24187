#pragma once

// A fixed set of database connections shared by the request threads: each operation leases
// one, uses it alone and gives it back, so that as many operations run at once as there are
// connections.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

template <typename Connection>
class ConnectionPool {
public:
    class Lease {
    public:
        Lease() = default;
        Lease(ConnectionPool* pool, Connection* item) : _pool(pool), _item(item) {}
        Lease(Lease&& other) noexcept : _pool(other._pool), _item(other._item) {
            other._item = nullptr;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (_item != nullptr)
                _pool->release(_item);
        }
        explicit operator bool() const { return _item != nullptr; }
        Connection& operator*() const { return *_item; }
        Connection* operator->() const { return _item; }

    private:
        ConnectionPool* _pool = nullptr;
        Connection* _item = nullptr;
    };

    // Replaces the connections; call only while none is leased.
    void reset(std::vector<std::unique_ptr<Connection>> items) {
        std::lock_guard<std::mutex> lock(_mutex);
        _all = std::move(items);
        _free.clear();
        for (auto& item : _all)
            _free.push_back(item.get());
    }

    // Waits for a free connection; an empty lease when the pool has none at all.
    Lease acquire() {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_all.empty())
            return {};
        _available.wait(lock, [this] { return !_free.empty(); });
        Connection* item = _free.back();
        _free.pop_back();
        return Lease(this, item);
    }

private:
    void release(Connection* item) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _free.push_back(item);
        }
        _available.notify_one();
    }

    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Connection>> _all;
    std::vector<Connection*> _free;
};

}  // namespace server
