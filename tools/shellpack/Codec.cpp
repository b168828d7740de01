/*
 * Carries out shellpack's pack, unpack and info commands on whole files. Each command reads its
 * input, parses or writes the CMP1 header through PackHeader's helpers, and reports any error by
 * throwing PackFailure with a finished message. The File wrapper closes its stream on every path,
 * and Finish must be the last step on an output so that buffered write errors are caught. Packing
 * keeps the input in memory and compresses it with LzhEncode, while unpacking streams LzhExpand's
 * output straight into the file.
 */
#include "tools/shellpack/Codec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "load/BytePtr.h"
#include "load/LzhExpand.h"
#include "load/PackHeader.h"
#include "tools/lzh/LzhEncode.h"

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw PackFailure(message);
}

// An open file that closes itself.
struct File {
    std::FILE* f = nullptr;
    // f stays null when fopen fails. Callers test f before using it, and the destructor skips a
    // null stream.
    File(const char* name, const char* mode) : f(std::fopen(name, mode)) {}
    ~File()
    {
        if (f)
            std::fclose(f);
    }
    // Closes now; false when buffered data could not be written.
    bool Close()
    {
        // Close sets f to null so the destructor does not close the stream a second time.
        bool ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

// A whole file read with one read of its known length, into a buffer of
// exactly that length (not cleared first).
struct Contents {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

Contents ReadFile(const char* name)
{
    File in(name, "rb");
    if (!in.f)
        Fail(std::string("cannot open ") + name + ": " + std::strerror(errno));
    // The size comes from seeking to the end, so a stream that cannot seek or report its position
    // is treated as not a regular file.
    if (std::fseek(in.f, 0, SEEK_END) != 0)
        Fail(std::string("cannot read ") + name + ": not a regular file");
    long length = std::ftell(in.f);
    if (length < 0 || std::fseek(in.f, 0, SEEK_SET) != 0)
        Fail(std::string("cannot read ") + name + ": not a regular file");
    // Lengths must fit the 32-bit length fields of the header.
    if (static_cast<unsigned long>(length) > 0xFFFFFFFFul)
        Fail(std::string(name) + ": 4 GiB or more");
    Contents c;
    c.size = static_cast<size_t>(length);
    // Allocates one byte for an empty file so bytes is never null; size stays 0 and fread reads
    // nothing.
    c.bytes.reset(new uint8_t[c.size ? c.size : 1]);
    if (std::fread(c.bytes.get(), 1, c.size, in.f) != c.size || std::ferror(in.f))
        Fail(std::string("cannot read ") + name);
    return c;
}

// Stores the low bytes of value in little-endian order: 0x00012345 in 4 bytes gives 45h 23h 01h
// 00h.
void PutLe(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteAll(File& out, const char* name, const uint8_t* bytes, size_t size)
{
    // A zero-length write is skipped and counts as a success.
    if (size && std::fwrite(bytes, 1, size, out.f) != size)
        Fail(std::string("cannot write ") + name);
}

void Finish(File& out, const char* name)
{
    // ferror is read before Close, since the stream cannot be queried after fclose. A fault from
    // either one fails the write.
    bool ok = !std::ferror(out.f);
    if (!out.Close() || !ok)
        Fail(std::string("cannot write ") + name);
}

}  // namespace

void PackCommand(const char* in, const char* out, bool anySize)
{
    Contents data = ReadFile(in);
    if (data.size > PACK_MAX_EXPANDED && !anySize)
        Fail(std::string(in) + ": " + std::to_string(data.size) +
             " bytes; the shell loads files of at most 65535 bytes (--any-size packs it anyway)");
    std::vector<uint8_t> packed = LzhEncode(data.bytes.get(), data.size);
    if (packed.size() > 0xFFFFFFFFu)
        Fail(std::string(in) + ": compressed data of 4 GiB or more");
    uint8_t header[PACK_HEADER_MAX];
    // The header holds the magic "CMP1", a 2-byte type, the 4-byte expanded length and the 4-byte
    // packed length. All are little-endian, at offsets 0, 4, 6 and 10.
    std::memcpy(header, "CMP1", 4);
    PutLe(header + 4, PACK_TYPE_LZH, 2);
    PutLe(header + 6, static_cast<uint32_t>(data.size), 4);
    PutLe(header + 10, static_cast<uint32_t>(packed.size()), 4);
    File file(out, "wb");
    if (!file.f)
        Fail(std::string("cannot create ") + out + ": " + std::strerror(errno));
    WriteAll(file, out, header, sizeof header);
    WriteAll(file, out, packed.data(), packed.size());
    Finish(file, out);
}

void UnpackCommand(const char* in, const char* out)
{
    Contents data = ReadFile(in);
    PackHeader h = ReadPackHeader(data.bytes.get(), data.size);
    // A plain file is accepted whatever type ReadPackHeader reports; only a packed file must be of
    // the LZH type.
    if (h.kind != PackKind::PLAIN && h.type != PACK_TYPE_LZH)
        Fail(std::string(in) + ": unsupported compression type " + std::to_string(h.type) + " (" +
             (h.kind == PackKind::COMP ? "COMP" : "CMP1") + ")");
    File file(out, "wb");
    if (!file.f)
        Fail(std::string("cannot create ") + out + ": " + std::strerror(errno));
    if (h.kind == PackKind::PLAIN) {
        WriteAll(file, out, data.bytes.get(), data.size);
    } else if (h.expanded) {
        // Written as it is expanded, a chunk at a time.
        PackData d = PackDataOf(h, data.size);
        // PackDataOf locates the packed bytes after the header within the data.size bytes that
        // were read. h.expanded bounds the output and d.length bounds the input. A header with an
        // expanded length of 0 skips this step, leaving an empty output.
        LzhExpand(PtrMemory(data.bytes.get() + d.start), PtrStream(file.f), h.expanded, d.length,
                  IN_MEMORY | OUT_STREAM);
    }
    Finish(file, out);
}

void InfoCommand(const char* name)
{
    File in(name, "rb");
    if (!in.f)
        Fail(std::string("cannot open ") + name + ": " + std::strerror(errno));
    uint8_t first[PACK_HEADER_MAX];
    // Reads only the header bytes. A short file gives a got below the array size, and
    // ReadPackHeader is told how many of the bytes are real.
    size_t got = std::fread(first, 1, sizeof first, in.f);
    if (std::ferror(in.f))
        Fail(std::string("cannot read ") + name);
    PackHeader h = ReadPackHeader(first, got);
    if (h.kind == PackKind::PLAIN) {
        // A plain file's length comes from seeking to the end. A packed file's lengths are printed
        // from its header without reading the rest.
        long length = std::fseek(in.f, 0, SEEK_END) == 0 ? std::ftell(in.f) : -1;
        if (length < 0)
            Fail(std::string("cannot read ") + name + ": not a regular file");
        std::printf("%s: plain, %ld bytes\n", name, length);
        return;
    }
    std::printf("%s: %s, compression type %u, expanded %u bytes, compressed %u bytes\n", name,
                h.kind == PackKind::COMP ? "COMP" : "CMP1", static_cast<unsigned>(h.type), h.expanded,
                h.compressed);
}
