/*
 * Supplies the game's random draws and a few pure numeric helpers. Both Random overloads and
 * SeedRandom share one generator, so each draw, including the twenty RandomArr makes, shifts the
 * results of later ones. The ramp, the number formatter and the curve points keep no state and
 * depend on their arguments alone.
 */
#include "zidi/npc/MathUtil.h"

#include "engine/core/RunContext.h"

#include <algorithm>
#include <cmath>

namespace ZIDI {
namespace {

// The game's own draws, apart from the engine's so that either may change
// without moving the other's sequence.
struct GameRandom {
    Engine::Random generator;
};

Engine::Random& Generator() {
    return Engine::RunContext::Get().GetOrCreate<GameRandom>().generator;
}

}  // namespace

float MathUtil::Random(float min, float max) {
    return static_cast<float>(min + Generator().NextDouble() * (static_cast<double>(max) - min));
}

int MathUtil::Random(int min, int max) {
    return Generator().Range(min, max);
}

void MathUtil::SeedRandom(std::uint64_t seed) {
    Generator().Seed(seed);
}

float MathUtil::LinearLoop01(float t, float interval, float delay) {
    const float local = t - delay;
    if (local < 0)
        return 0;
    const float period = interval + 1;
    const auto n = static_cast<long long>(std::floor(local / period));
    // With interval 1 the period is 2: local 0.5 gives 0.5 and local 1.5 is clamped to 1. Local
    // 2.25 falls in the odd period 1, where 0.25 is mirrored to 0.75, and local 3.5 gives 0.
    const float f = Engine::Clamp01(std::fmod(local, period));
    return n % 2 != 0 ? 1 - f : f;
}

std::span<int> MathUtil::RandomArr(std::span<int> arr) {
    if (arr.empty())
        return arr;
    const int size = static_cast<int>(arr.size());
    for (int i = 0; i < 10; ++i) {
        // The upper bound is exclusive, so size itself is never drawn. Both draws may name the
        // same position, which makes that swap a no-op.
        const int a = Random(0, size);
        const int b = Random(0, size);
        std::swap(arr[static_cast<std::size_t>(a)], arr[static_cast<std::size_t>(b)]);
    }
    return arr;
}

double MathUtil::ConvertToKMG(double data, std::string& unit, int decimalPlaces) {
    constexpr double kThousand = 1000.0;
    const double magnitude = std::fabs(data);
    double scaled = data;
    if (magnitude < kThousand) {
        unit = "";
    } else if (magnitude < kThousand * kThousand) {
        unit = "K";
        scaled = data / kThousand;
    } else if (magnitude < kThousand * kThousand * kThousand) {
        unit = "M";
        scaled = data / (kThousand * kThousand);
    } else if (magnitude < kThousand * kThousand * kThousand * kThousand) {
        unit = "G";
        scaled = data / (kThousand * kThousand * kThousand);
    } else {
        unit = "T";
        scaled = data / (kThousand * kThousand * kThousand * kThousand);
    }
    const double factor = std::pow(10.0, std::clamp(decimalPlaces, 0, 15));
    const double shifted = scaled * factor;
    // Beyond 2^52 a double holds no fraction to round away.
    if (!std::isfinite(shifted) || std::fabs(shifted) >= 4503599627370496.0)
        return scaled;
    // 1234 with two places is scaled to 1.234, shifted to 123.4, rounded to 123 and returned as
    // 1.23 with unit "K".
    return std::nearbyint(shifted) / factor;
}

std::vector<Engine::Vec3> MathUtil::GetBeizerList(Engine::Vec3 startPoint, Engine::Vec3 endPoint,
                                                  Engine::Vec3 controlPoint, int segmentNum) {
    std::vector<Engine::Vec3> points;
    if (segmentNum <= 0)
        return points;
    points.reserve(static_cast<std::size_t>(segmentNum));
    // Counting from 1 leaves the start out, and the last t is exactly 1, which lands on endPoint.
    // Two segments give t = 0.5 and t = 1.
    for (int i = 1; i <= segmentNum; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segmentNum);
        points.push_back(CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
    }
    return points;
}

Engine::Vec3 MathUtil::CalculateCubicBezierPoint(float t, Engine::Vec3 p0, Engine::Vec3 p1,
                                                 Engine::Vec3 p2) {
    const float u = 1 - t;
    // The weights add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25, so the curve bends towards
    // p1 without reaching it.
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

}  // namespace ZIDI
