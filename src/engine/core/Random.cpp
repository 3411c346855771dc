/*
 * Expands a 64-bit seed into four words of state and derives integers, doubles and ranges from
 * that one stream. Each draw advances the state, so the number and order of calls decide what
 * later callers get.
 */
#include "engine/core/Random.h"

#include "engine/core/RunContext.h"

namespace Engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t s = seed;
    const std::uint64_t a = SplitMix(s);
    const std::uint64_t b = SplitMix(s);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state would yield zero forever.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0)
        state_[0] = 1;
}

std::uint32_t Random::NextUInt() {
    const std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    // Taken before state_[1] changes, as the last xor needs the old value.
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

double Random::NextDouble() {
    // 53 random bits from two draws.
    const std::uint64_t hi = NextUInt() >> 5;
    // 27 high bits and 26 low bits make 53, exactly what a double holds.
    const std::uint64_t lo = NextUInt() >> 6;
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened first because max - min can overflow int. For Range(3, 7), span is 4 and a draw of
    // 0.6 gives 3 + 2 = 5.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min +
                            static_cast<std::int64_t>(NextDouble() * static_cast<double>(span)));
}

float Random::Range(float min, float max) {
    // The cast to float can round up to 1, so max itself can come out.
    return min + static_cast<float>(NextDouble()) * (max - min);
}

Random& EngineRandom() {
    return RunContext::Get().EngineRandom();
}

}  // namespace Engine
