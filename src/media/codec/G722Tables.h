#pragma once

#include <array>
#include <cstdint>

namespace rz::G722Tables {

// The constant tables of ITU-T G.722 (64 kbit/s mode) under their usual names.
inline constexpr std::array<std::int64_t, 12> qmf{3, -11, 12, 32, -210, 951, 3876, -805, 362, -156, 53, -11};

// The QMF coefficients laid out along the 24-place delay line: qmfAtEven[2i] = qmf[i] and
// qmfAtOdd[2i+1] = qmf[11-i], zero elsewhere. Both filters then become two plain dot products
// of 16-bit values over the whole line, which compilers turn into packed multiply-adds.
inline constexpr std::array<std::int16_t, 24> qmfAtEven = [] {
    std::array<std::int16_t, 24> c{};
    for (std::size_t i = 0; i < 12; ++i)
        c[2 * i] = static_cast<std::int16_t>(qmf[i]);
    return c;
}();
inline constexpr std::array<std::int16_t, 24> qmfAtOdd = [] {
    std::array<std::int16_t, 24> c{};
    for (std::size_t i = 0; i < 12; ++i)
        c[2 * i + 1] = static_cast<std::int16_t>(qmf[11 - i]);
    return c;
}();

// Low band: decision levels, codes for negative and positive differences, inverse quantiser
// outputs (4 and 6 bits), log scale adaptation.
inline constexpr std::array<std::int64_t, 32> q6{
    0,    35,   72,   110,  150,  190,  233,  276,  323,  370,  422,  473,  530,  587,  650,  714,
    786,  858,  940,  1023, 1121, 1219, 1339, 1458, 1612, 1765, 1980, 2195, 2557, 2919, 0,    0};
inline constexpr std::array<std::int64_t, 32> iln{
    0,  63, 62, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
    18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  0};
inline constexpr std::array<std::int64_t, 32> ilp{
    0,  61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
    46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 0};
inline constexpr std::array<std::int64_t, 16> qm4{
    0, -20456, -12896, -8968, -6288, -4240, -2584, -1200, 20456, 12896, 8968, 6288, 4240, 2584, 1200, 0};
inline constexpr std::array<std::int64_t, 64> qm6{
    -136,   -136,   -136,   -136,   -24808, -21904, -19008, -16704, -14984, -13512, -12280,
    -11192, -10232, -9360,  -8576,  -7856,  -7192,  -6576,  -6000,  -5456,  -4944,  -4464,
    -4008,  -3576,  -3168,  -2776,  -2400,  -2032,  -1688,  -1360,  -1040,  -728,   24808,
    21904,  19008,  16704,  14984,  13512,  12280,  11192,  10232,  9360,   8576,   7856,
    7192,   6576,   6000,   5456,   4944,   4464,   4008,   3576,   3168,   2776,   2400,
    2032,   1688,   1360,   1040,   728,    432,    136,    -432,   -136};
inline constexpr std::array<std::int64_t, 16> rl42{0, 7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 0};
inline constexpr std::array<std::int64_t, 8> wl{-60, -30, 58, 172, 334, 538, 1198, 3042};

// Scale factors, 2048 · 2^(i/32).
inline constexpr std::array<std::int64_t, 32> ilb{
    2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543, 2599, 2656, 2714, 2774, 2834,
    2896, 2960, 3025, 3091, 3158, 3228, 3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};

// High band equivalents.
inline constexpr std::array<std::int64_t, 4> qm2{-7408, -1616, 7408, 1616};
inline constexpr std::array<std::int64_t, 3> ihn{0, 1, 0};
inline constexpr std::array<std::int64_t, 3> ihp{0, 3, 2};
inline constexpr std::array<std::int64_t, 4> rh2{2, 1, 2, 1};
inline constexpr std::array<std::int64_t, 3> wh{0, -214, 798};

} // namespace rz::G722Tables
