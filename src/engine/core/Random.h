#pragma once
#include <cstdint>

namespace Engine {

// A small, fast, seedable generator (xoshiro128**); one instance per consumer
// keeps runs deterministic for a given seed.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x2545F4914F6CDD1Dull) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint32_t NextUInt();
    // Uniform in [0, 1).
    double NextDouble();
    // Uniform in [min, max); answers min when max <= min.
    int Range(int min, int max);
    // Uniform in [min, max].
    float Range(float min, float max);

private:
    std::uint32_t state_[4] = {};
};

// The engine's own generator (the one engine-side shuffles draw from); seeded
// by the application from --seed.
Random& EngineRandom();

}  // namespace Engine
