#pragma once

#include <random>
#include <type_traits>
#include <utility>

namespace engine {

// The engine's shared random engine. Seeded from the system at start; tests call seed() for
// repeatable sequences. Main thread only.
class RandomHelper {
public:
    static std::mt19937& getEngine();
    static void seed(unsigned int value);

    // A uniformly chosen integer in [min, max] (the bounds may come in either order).
    template <typename T>
    static T random_int(T min, T max) {
        static_assert(std::is_integral_v<T>, "random_int takes integers");
        if (max < min) {
            std::swap(min, max);
        }
        return std::uniform_int_distribution<T>(min, max)(getEngine());
    }

    // A uniformly chosen number in [min, max) (the bounds may come in either order; equal
    // bounds give that bound).
    template <typename T>
    static T random_real(T min, T max) {
        static_assert(std::is_floating_point_v<T>, "random_real takes floating point numbers");
        if (max < min) {
            std::swap(min, max);
        }
        if (!(min < max)) {
            return min;
        }
        T value = std::uniform_real_distribution<T>(min, max)(getEngine());
        // Rounding can land exactly on max for float; keep the half-open promise.
        return value < max ? value : min;
    }
};

}  // namespace engine
