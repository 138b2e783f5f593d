// The parts of a layout as bytes, and back, for a worker to send them to the process it was
// forked from: the picture's nodes and edges stand at the same addresses in both, and are sent
// as those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "layout/composed/route.h"

namespace composed {

// Values are laid end to end as raw bytes, with no tag to say what each is, so a reader must take
// the same types in the same order as they were put. The overloads for routes, vectors and maps
// break their value down until the plain one copies its bytes. Whatever varies in length goes
// after its count.
class Packed {
public:
    template <typename T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(const Route& route) {
        put(route.points.size());
        for (const pointf point : route.points)
            put(point);
        // A tip takes the same room whether it is there or not, a flag and then a point, zero for
        // none. With eight-byte sizes, a route of four points takes 8 + 4 * 16 + 2 * 17 = 106
        // bytes.
        for (const std::optional<pointf>& tip : {route.startTip, route.endTip}) {
            put(tip.has_value());
            put(tip.value_or(pointf{0, 0}));
        }
    }
    template <typename T>
    void put(const std::vector<T>& values) {
        put(values.size());
        for (const T& value : values)
            put(value);
    }
    template <typename Key, typename Value>
    void put(const std::unordered_map<Key, Value>& map) {
        put(map.size());
        for (const auto& [key, value] : map) {
            put(reinterpret_cast<std::uintptr_t>(key));
            put(value);
        }
    }
    const std::string& all() const { return bytes; }

private:
    std::string bytes;
};

class Unpacked {
public:
    // Keeps pointers into `bytes`, not a copy: the string must outlive this and stay unchanged.
    explicit Unpacked(const std::string& bytes) : at(bytes.data()), end(at + bytes.size()) {}
    // Lets a run of records sent without a count be read until the bytes end.
    bool isDone() const { return at == end; }
    template <typename T>
    void take(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Checked before the copy, so `value` is untouched when this throws.
        if (static_cast<std::size_t>(end - at) < sizeof value)
            throw std::runtime_error("a worker's layout came back cut short");
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
    }
    void take(Route& route) {
        route.points.resize(count());
        for (pointf& point : route.points)
            take(point);
        for (std::optional<pointf>* tip : {&route.startTip, &route.endTip}) {
            bool isThere = false;
            pointf point{};
            take(isThere);
            take(point);
            *tip = isThere ? std::optional<pointf>(point) : std::nullopt;
        }
    }
    template <typename T>
    void take(std::vector<T>& values) {
        values.resize(count());
        for (T& value : values)
            take(value);
    }
    template <typename Key, typename Value>
    void take(std::unordered_map<Key, Value>& map) {
        // Entries are added to what `map` already holds, and a key already there has its value
        // overwritten.
        for (std::size_t n = count(); n > 0; --n) {
            std::uintptr_t address = 0;
            take(address);
            Key key = nullptr;
            std::memcpy(&key, &address, sizeof address);
            take(map[key]);
        }
    }

private:
    std::size_t count() {
        std::size_t n = 0;
        take(n);
        return n;
    }

    const char* at;
    const char* end;
};

}  // namespace composed
