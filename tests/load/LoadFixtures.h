// Data and helpers shared by the loader tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "load/BytePtr.h"
#include "load/LzhExpand.h"

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline std::string ToString(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Shell-text-like prose with CR LF line ends and page codes.
inline Bytes CrLfText(size_t size)
{
    static const char* words[] = {"the", "starvane", "ship", "^C0E", "of", "tolvern", "pilot", "orders",
                                  "press", "ESC", "to", "return", "page", "menu", "^EP", "quill", "100%%"};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < size) {
        s += words[rng() % (sizeof words / sizeof *words)];
        s += (rng() % 9 == 0) ? "\r\n" : " ";
    }
    s.resize(size);
    return ToBytes(s);
}

inline Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// Long runs of a few values, including NUL and space.
inline Bytes Runs(size_t size)
{
    Bytes b;
    const uint8_t values[] = {0, ' ', 0xFF, 'x'};
    std::mt19937 rng(3);
    while (b.size() < size)
        b.insert(b.end(), 1 + rng() % 500, values[rng() % 4]);
    b.resize(size);
    return b;
}

// A 4000-byte random block repeated: every match reaches almost the whole
// ring back, so copies cross its end.
inline Bytes FarRepeats(size_t size)
{
    Bytes block = RandomBytes(4000, 11);
    Bytes b;
    while (b.size() < size)
        b.insert(b.end(), block.begin(), block.end());
    b.resize(size);
    return b;
}

// Text, tables of small numbers, random bytes and runs, in turn.
inline Bytes Mixed(size_t size)
{
    Bytes b;
    std::mt19937 rng(5);
    uint32_t part = 0;
    while (b.size() < size) {
        Bytes piece;
        switch (part++ % 4) {
        case 0:
            piece = CrLfText(6000);
            break;
        case 1:
            for (int i = 0; i < 1500; i++) {
                uint32_t v = rng() % 300;
                piece.push_back(static_cast<uint8_t>(v));
                piece.push_back(static_cast<uint8_t>(v >> 8));
                piece.push_back(0);
                piece.push_back(0);
            }
            break;
        case 2:
            piece = RandomBytes(1500, rng());
            break;
        default:
            piece = Runs(3000);
            break;
        }
        b.insert(b.end(), piece.begin(), piece.end());
    }
    b.resize(size);
    return b;
}

// Expands a stream held in memory.
inline Bytes Expand(const Bytes& stream, uint32_t expandedLength)
{
    Bytes out(expandedLength);
    Bytes in = stream;
    if (in.empty())
        in.push_back(0);  // a valid pointer even for an empty stream
    uint32_t n = LzhExpand(PtrMemory(in.data()), PtrMemory(out.data()), expandedLength,
                           static_cast<uint32_t>(stream.size()), IN_MEMORY | OUT_MEMORY);
    out.resize(n);
    return out;
}

inline std::string CompressedFile(const char* magic, uint16_t type, uint32_t expanded, uint32_t compressed,
                                  const Bytes& data)
{
    std::string s(magic, 4);
    if (std::string(magic, 4) == "COMP") {
        for (int i = 0; i < 4; i++)
            s += static_cast<char>(expanded >> (8 * i));
    } else {
        s += static_cast<char>(type);
        s += static_cast<char>(type >> 8);
        for (int i = 0; i < 4; i++)
            s += static_cast<char>(expanded >> (8 * i));
        for (int i = 0; i < 4; i++)
            s += static_cast<char>(compressed >> (8 * i));
    }
    s.append(data.begin(), data.end());
    return s;
}
