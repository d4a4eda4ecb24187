/*
 * Holds colours as bytes or as floats, with conversions that lead from three byte channels to
 * four, on to floats and back to bytes. Default colours are opaque white. Comparison is exact on
 * every channel, so two float colours that round to the same bytes can still be unequal.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

// Colour with float channels in [0, 1], as drawing calls take it.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Explicit, so that bytes do not turn into floats unnoticed in a call. Byte 51 becomes 0.2.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr bool operator==(const Color4F& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
    // Channels clamped to [0, 1] and rounded to the nearest byte.
    constexpr Color4B toColor4B() const {
        auto byte = [](float v) {
            v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
            // The cast cuts off the fraction, so adding 0.5 rounds to nearest: 0.5 gives 127.5 +
            // 0.5 = 128. Clamping first keeps the result within 0 to 255.
            return static_cast<uint8_t>(v * 255.f + 0.5f);
        };
        return Color4B(byte(r), byte(g), byte(b), byte(a));
    }

    static const Color4F WHITE;
    static const Color4F BLACK;
};
inline constexpr Color4F Color4F::WHITE{1.f, 1.f, 1.f, 1.f};
inline constexpr Color4F Color4F::BLACK{0.f, 0.f, 0.f, 1.f};

}  // namespace engine
