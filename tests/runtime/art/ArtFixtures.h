#pragma once
// Small packages built in code for the art tests.
#include "rt/art/Base64.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace arttest {

using nlohmann::json;

inline std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
inline std::vector<std::uint8_t> bytesOf(const json& j) { return bytesOf(j.dump()); }
inline std::string b64(const std::vector<std::uint8_t>& d) { return rt::Base64::encode(d); }
inline std::string b64(const std::string& s) { return b64(bytesOf(s)); }

// The smallest valid package: a root clip with one frame holding one shape.
inline json minimalPackage() {
    return json{
        {"format", "svart"},
        {"version", 1},
        {"root", "main"},
        {"symbols",
         {{"main", {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "box"}}})}}})}}},
          {"box",
           {{"type", "shape"},
            {"graphics", json::array({{{"op", "beginFill"}, {"color", "#FF0000"}},
                                      {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}}}}}};
}

// A clip symbol whose one frame places the given symbols.
inline json clipPlacing(const std::vector<std::string>& symbols) {
    json kids = json::array();
    for (auto& s : symbols) kids.push_back({{"symbol", s}});
    return {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
}

// The first 24 bytes of a PNG: signature and an IHDR claiming w x h (the rest is cut).
inline std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) d.push_back(std::uint8_t(v >> s));
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) d.push_back(b); // depth, colour type, ..., a wrong CRC
    return d;
}

// A minimal WAV: RIFF header, "WAVE", and nothing playable after it.
inline std::vector<std::uint8_t> wavBytes() {
    std::string s = std::string("RIFF") + std::string("\x24\x00\x00\x00", 4) + "WAVEfmt ";
    return bytesOf(s);
}

} // namespace arttest
