#pragma once
// The game's random draws, shuffles and swaps, a ping-pong ramp for UI
// animation, a short-number formatter (K/M/G/T) and the quadratic Bezier
// point lists of curved flights.

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ZIDI {

class MathUtil {
public:
    MathUtil() = delete;

    // min + u * (max - min), u uniform in [0, 1).
    static float Random(float min, float max);
    // Uniform in [min, max); min when max <= min.
    static int Random(int min, int max);
    // The generator of the two draws above; seeded by the application.
    static void SeedRandom(std::uint64_t seed);

    // Rises 0 -> 1 over one unit, holds 1 for `interval`, falls 1 -> 0 over
    // one unit, holds 0 for `interval`, and so on; 0 before `delay`.
    static float LinearLoop01(float t, float interval, float delay);

    // Ten swaps of two positions drawn independently over the whole array;
    // answers the same array.
    static std::span<int> RandomArr(std::span<int> arr);

    template <class T>
    static void Swap(std::span<T> array, int index1, int index2) {
        if (!IsIndex(array.size(), index1) || !IsIndex(array.size(), index2)) {
            Engine::Log::Warning("MathUtil::Swap: index " + std::to_string(index1) + " or " +
                                 std::to_string(index2) + " is outside a list of " +
                                 std::to_string(array.size()) + "; nothing is swapped.");
            return;
        }
        std::swap(array[static_cast<std::size_t>(index1)], array[static_cast<std::size_t>(index2)]);
    }
    template <class T>
    static void Swap(std::vector<T>& list, int index1, int index2) {
        Swap(std::span<T>(list), index1, index2);
    }

    // A shuffle in which no element keeps its place (one cycle through all of
    // them), drawn from the engine's generator.
    template <class T>
    static void SortRandom(std::span<T> array) {
        for (std::size_t i = array.size(); i-- > 1;) {
            const int j = Engine::EngineRandom().Range(0, static_cast<int>(i));
            std::swap(array[static_cast<std::size_t>(j)], array[i]);
        }
    }
    template <class T>
    static void SortRandom(std::vector<T>& list) {
        SortRandom(std::span<T>(list));
    }

    // `data` scaled to thousands ("K"), millions ("M"), billions ("G") or
    // trillions ("T") by its magnitude, rounded to `decimalPlaces` digits
    // (0 to 15), ties to even; `unit` is "" below a thousand.
    static double ConvertToKMG(double data, std::string& unit, int decimalPlaces);

    // `segmentNum` points of the quadratic curve from `startPoint` (left out)
    // to `endPoint` (the last point) pulled towards `controlPoint`.
    static std::vector<Engine::Vec3> GetBeizerList(Engine::Vec3 startPoint, Engine::Vec3 endPoint,
                                                   Engine::Vec3 controlPoint, int segmentNum);

private:
    static bool IsIndex(std::size_t size, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    }
    static Engine::Vec3 CalculateCubicBezierPoint(float t, Engine::Vec3 p0, Engine::Vec3 p1,
                                                  Engine::Vec3 p2);
};

}  // namespace ZIDI
