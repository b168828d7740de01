// The classic codec as a program, for timing whole processes against
// shellpack: "classic_lzh e IN OUT" writes a CMP1 file of type 2,
// "classic_lzh d IN OUT" expands one.  Plain stdio, as such a program has.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/ClassicLzh.h"

namespace {

void PutLe(std::FILE* f, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        std::putc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

uint32_t GetLe(std::FILE* f, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; i++) {
        int c = std::getc(f);
        v |= static_cast<uint32_t>(c < 0 ? 0 : c) << (8 * i);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "e") != 0 && std::strcmp(argv[1], "d") != 0)) {
        std::fprintf(stderr, "usage: classic_lzh e|d IN OUT\n");
        return 1;
    }
    std::FILE* in = std::fopen(argv[2], "rb");
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!in || !out) {
        std::perror("classic_lzh");
        return 1;
    }
    if (argv[1][0] == 'e') {
        std::fseek(in, 0, SEEK_END);
        long size = std::ftell(in);
        std::rewind(in);
        std::fwrite("CMP1", 1, 4, out);
        PutLe(out, 2, 2);
        PutLe(out, static_cast<uint32_t>(size), 4);
        PutLe(out, 0, 4);
        classic::EncodeFile(in, out);
        long packed = std::ftell(out) - 14;
        std::fseek(out, 10, SEEK_SET);
        PutLe(out, static_cast<uint32_t>(packed), 4);
    } else {
        char magic[4];
        if (std::fread(magic, 1, 4, in) != 4 || std::memcmp(magic, "CMP1", 4) != 0 || GetLe(in, 2) != 2) {
            std::fprintf(stderr, "classic_lzh: not a CMP1 file of type 2\n");
            return 1;
        }
        uint32_t size = GetLe(in, 4);
        GetLe(in, 4);
        classic::ExpandFile(in, out, size);
    }
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
