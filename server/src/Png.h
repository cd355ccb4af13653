#pragma once
// A small PNG writer for the pictures the seed stores itself (the house
// boutiques' thumbnails): RGB, stored without compression.

#include <cstdint>
#include <vector>

namespace svs {

// A width x height picture: a band of `accent` across the middle of `base`.
std::vector<unsigned char> bandedPng(std::uint32_t width, std::uint32_t height, std::uint32_t base,
                                     std::uint32_t accent);

} // namespace svs
