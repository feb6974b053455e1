// Insertion-ordered map against absl::flat_hash_map: inserts, lookups,
// erasing half the keys, and a full iteration, at 100 k and 1 M keys to
// show the scaling.
#include <random>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include "memory_tracker.h"
#include <quarn/basic/linked_hash_map.h>

namespace {
// A fixed seed gives the same keys on every run. Any duplicate 64-bit key that is drawn overwrites
// its entry, which leaves the map slightly smaller than count.
std::vector<std::uint64_t> make_keys(std::size_t count) {
    std::mt19937_64 random{5};
    std::vector<std::uint64_t> keys(count);
    for (auto& key : keys) {
        key = random();
    }
    return keys;
}

// The map starts empty with no reserve, so growth is timed. Its destruction at the end of each
// iteration's scope is timed as well.
template <typename Map>
void BM_Insert(benchmark::State& state) {
    const auto keys = make_keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Map map;
        for (const auto key : keys) {
            map[key] = static_cast<std::uint32_t>(key);
        }
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// The map is filled once, untimed. Every key was inserted, so find never returns end and the
// dereference inside the loop is valid.
template <typename Map>
void BM_Find(benchmark::State& state) {
    const auto keys = make_keys(static_cast<std::size_t>(state.range(0)));
    Map map;
    for (const auto key : keys) {
        map[key] = static_cast<std::uint32_t>(key);
    }
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto key : keys) {
            sum += map.find(key)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// Erases every other key, then iterates over the rest.
template <typename Map>
void BM_EraseHalfAndIterate(benchmark::State& state) {
    const auto keys = make_keys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Refilling the map is untimed, so each iteration erases from a full map.
        Map map;
        for (const auto key : keys) {
            map[key] = static_cast<std::uint32_t>(key);
        }
        state.ResumeTiming();
        // Keys at even positions in the key vector are erased, half of them for the even counts
        // registered.
        for (std::size_t i = 0; i < keys.size(); i += 2) {
            map.erase(keys[i]);
        }
        std::uint64_t sum = 0;
        // The full iteration visits only the entries that survived erasure, which exercises how
        // each map skips erased slots.
        for (const auto& entry : map) {
            sum += entry.second;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Only erased keys are counted as items; the iteration afterwards is timed but not counted.
    state.SetItemsProcessed(state.iterations() * keys.size() / 2);
}

using Linked = quarn::LinkedHashMap<std::uint64_t, std::uint32_t>;
using Flat = absl::flat_hash_map<std::uint64_t, std::uint32_t>;

// Each map type is run at both sizes with the default time unit, so the Linked and Flat rows
// compare directly.
BENCHMARK_TEMPLATE(BM_Insert, Linked)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Insert, Flat)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Find, Linked)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Find, Flat)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_EraseHalfAndIterate, Linked)->Arg(100000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_EraseHalfAndIterate, Flat)->Arg(100000)->Arg(1000000);
} // namespace

BENCHMARK_MAIN();
