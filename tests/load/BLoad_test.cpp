// BLoad, the whole-file routines and the far heap, on files in a fresh
// temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "load/BLoad.h"
#include "tools/lzh/LzhEncode.h"
#include "load/WholeFile.h"
#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/HeadlessState.h"
#include "tests/support/TempDir.h"

namespace {

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRunState();
    }
    void TearDown() override
    {
        FarFree(buffer);
        ResetRunState();
    }

    // BLoad that turns a fatal end into the message, and the status into *status.
    int32_t Load(const char* name, int* status = nullptr)
    {
        FarFree(buffer);
        buffer = reinterpret_cast<uint8_t*>(0x1234);  // whatever was there is ignored
        try {
            int32_t n = BLoad(name, &buffer);
            if (status)
                *status = -1;
            return n;
        } catch (const HeadlessExit& e) {
            if (status)
                *status = e.status;
            return -1;
        }
    }

    Bytes Loaded(int32_t n) const { return Bytes(buffer, buffer + n); }

    TempDir dir;
    uint8_t* buffer = nullptr;
};

std::string PackedFile(const Bytes& data)
{
    Bytes stream = LzhEncode(data.data(), data.size());
    return CompressedFile("CMP1", 2, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(stream.size()),
                          stream);
}

TEST_F(LoadTest, PlainFiles)
{
    const Bytes cases[] = {RandomBytes(1234, 8), ToBytes("hi"), ToBytes("CMP"), ToBytes("comp1234"),
                           RandomBytes(65535, 9)};
    for (const Bytes& data : cases) {
        dir.Write("PLAIN.SHL", ToString(data));
        int32_t n = Load("PLAIN.SHL");
        ASSERT_EQ(n, static_cast<int32_t>(data.size()));
        EXPECT_EQ(Loaded(n), data);
    }
}

TEST_F(LoadTest, NameIsMatchedWithoutRegardToCase)
{
    dir.Write("menu.shl", "menu text");
    EXPECT_EQ(Load("MENU.SHL"), 9);
    EXPECT_EQ(ToString(Loaded(9)), "menu text");
}

TEST_F(LoadTest, AnswersZero)
{
    struct Case {
        const char* what;
        std::string file;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing file", ""},
        {"expanded length 0", CompressedFile("CMP1", 2, 0, 3, {1, 2, 3})},
        {"COMP with expanded length 0", CompressedFile("COMP", 0, 0, 0, {1, 2, 3})},
        {"header cut after the type", std::string("CMP1\x02", 5)},
        {"expanded length 65,536", CompressedFile("CMP1", 2, 65536, 0, {})},
        {"expanded length 4 GiB - 1", CompressedFile("CMP1", 2, 0xFFFFFFFF, 0, {})},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("F.SHL");
        if (!c.file.empty())
            dir.Write("F.SHL", c.file);
        int status = 0;
        EXPECT_EQ(Load("F.SHL", &status), 0) << c.what;
        EXPECT_EQ(status, -1) << c.what;
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
}

TEST_F(LoadTest, FatalEnds)
{
    struct Case {
        const char* what;
        std::string file;
        int64_t budget;  // -1: no limit
        const char* message;
    };
    const char* refused = "BLoad() - Unrecognized/Supported compression";
    const Case cases[] = {
        {"empty file", "", -1, "Can't get memory!"},
        {"plain file of 65,536 bytes", std::string(65536, 'x'), -1, "CA_FarRead doesn't support 64K reads yet!"},
        {"CMP1 type 0", CompressedFile("CMP1", 0, 10, 2, {0, 0}), -1, refused},
        // Type 0 takes the memory path even when twice the file does not fit.
        {"CMP1 type 0, low memory", CompressedFile("CMP1", 0, 10, 2, {0, 0}), 31, refused},
        {"CMP1 type 1", CompressedFile("CMP1", 1, 10, 2, {0, 0}), -1, refused},
        {"CMP1 type 0x102", CompressedFile("CMP1", 0x102, 10, 2, {0, 0}), -1, refused},
        {"COMP", CompressedFile("COMP", 0, 10, 0, {1, 2}), -1, refused},
        {"COMP, low memory", CompressedFile("COMP", 0, 10, 0, {1, 2}), 12, refused},
        // On the memory path the whole-file read comes before the type check.
        {"type 0 too long to read whole", CompressedFile("CMP1", 0, 10, 0, Bytes(70000, 0)), -1,
         "CA_FarRead doesn't support 64K reads yet!"},
        {"no room for the temporary copy", CompressedFile("CMP1", 0, 10, 2, {0, 0}), 20, "Can't get memory!"},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        dir.Write("F.SHL", c.file);
        ScopedFarBudget budget(c.budget);
        int status = 0;
        Load("F.SHL", &status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(HeadlessStdout(), c.message) << c.what;
        // The same fault as a value, with no end and no message.
        HeadlessReset();
        FarFree(buffer);
        buffer = nullptr;
        uint8_t* ptr = nullptr;
        LoadResult result = LoadFile("F.SHL", &ptr);
        FarFree(ptr);
        EXPECT_EQ(result.length, 0) << c.what;
        EXPECT_TRUE(LoadFaultIsFatal(result.fault)) << c.what;
        EXPECT_STREQ(LoadFaultMessage(result.fault), c.message) << c.what;
        EXPECT_EQ(HeadlessStdout(), "") << c.what;
    }
    // The faults that only make BLoad answer 0.
    const struct {
        const char* name;
        std::string file;
        LoadFault fault;
    } quiet[] = {
        {"NONE.SHL", "", LoadFault::CANNOT_OPEN},
        {"BIG.SHL", CompressedFile("CMP1", 2, 0x10000, 2, {0, 0}), LoadFault::EXPANDS_TOO_LONG},
        {"ZERO.SHL", CompressedFile("CMP1", 2, 0, 2, {0, 0}), LoadFault::NO_TEXT_BUFFER},
    };
    for (const auto& c : quiet) {
        if (!c.file.empty())
            dir.Write(c.name, c.file);
        uint8_t* ptr = nullptr;
        LoadResult result = LoadFile(c.name, &ptr);
        EXPECT_EQ(ptr, nullptr) << c.name;
        EXPECT_EQ(result.fault, c.fault) << c.name;
        EXPECT_FALSE(LoadFaultIsFatal(result.fault)) << c.name;
        EXPECT_EQ(Load(c.name), 0) << c.name;
    }
}

TEST_F(LoadTest, CompressedFileOnBothPaths)
{
    Bytes data = CrLfText(50000);
    std::string file = PackedFile(data);
    dir.Write("INSTRUCT.SHL", file);
    struct Case {
        const char* what;
        int64_t budget;
    };
    // Twice the file fits after the output buffer: read whole.  Less: the
    // decoder reads the open file.
    const Case cases[] = {{"memory path", static_cast<int64_t>(50000 + 2 * file.size())},
                          {"file path", static_cast<int64_t>(50000 + 2 * file.size() - 1)},
                          {"file path, no room at all", 50000},
                          {"no limit", -1}};
    for (const Case& c : cases) {
        ScopedFarBudget budget(c.budget);
        int32_t n = Load("INSTRUCT.SHL");
        ASSERT_EQ(n, 50000) << c.what;
        EXPECT_EQ(Loaded(n), data) << c.what;
        // Only the output buffer is still taken: the temporary copy is gone.
        if (c.budget >= 0) {
            EXPECT_EQ(FarCoreLeft(), static_cast<uint32_t>(c.budget - 50000)) << c.what;
        }
    }
}

TEST_F(LoadTest, MemoryPathNeedsAtLeastTwiceTheFile)
{
    // A packed text followed by bytes the header does not count, 64 KB in
    // all: read whole it is refused, read through the open file it loads.
    // That shows which path the free memory chose, to the byte.
    Bytes data = CrLfText(1000);
    std::string file = PackedFile(data) + std::string(70000, '\0');
    dir.Write("F.SHL", file);
    const int64_t twice = 1000 + 2 * static_cast<int64_t>(file.size());
    struct Case {
        int64_t budget;
        bool loads;
    };
    const Case cases[] = {{twice - 1, true}, {twice, false}, {twice + 1, false}};
    for (const Case& c : cases) {
        HeadlessReset();
        ScopedFarBudget budget(c.budget);
        int status = 0;
        int32_t n = Load("F.SHL", &status);
        if (c.loads) {
            ASSERT_EQ(n, 1000) << c.budget;
            EXPECT_EQ(Loaded(n), data) << c.budget;
        } else {
            EXPECT_EQ(status, 1) << c.budget;
            EXPECT_EQ(HeadlessStdout(), "CA_FarRead doesn't support 64K reads yet!") << c.budget;
        }
    }
}

TEST_F(LoadTest, CompressedLengthIsKeptWithinTheFile)
{
    // A header that claims more compressed bytes than follow it: the
    // missing ones read as zero bits and nothing past the file is read.
    Bytes data = CrLfText(3000);
    Bytes stream = LzhEncode(data.data(), data.size());
    dir.Write("F.SHL", CompressedFile("CMP1", 2, 3000, 0xFFFFFF, stream));
    for (int64_t budget : {int64_t(-1), int64_t(3000)}) {
        ScopedFarBudget scoped(budget);
        int32_t n = Load("F.SHL");
        ASSERT_EQ(n, 3000);
        EXPECT_EQ(Loaded(n), data);
    }
    // A header cut short: missing bytes count as zero, so this asks for
    // five bytes from no data, on either path.
    Bytes zeroBits = Expand({}, 5);
    dir.Write("F.SHL", std::string("CMP1\x02\x00\x05", 7));
    for (int64_t budget : {int64_t(-1), int64_t(5)}) {
        ScopedFarBudget scoped(budget);
        ASSERT_EQ(Load("F.SHL"), 5);
        EXPECT_EQ(Loaded(5), zeroBits);
    }
}

TEST_F(LoadTest, FileSizeOfAndLoadWholeFile)
{
    dir.Write("BIG.DAT", std::string(40000, 'q'));
    EXPECT_EQ(FileSizeOf("BIG.DAT"), 40000);
    EXPECT_EQ(FileSizeOf("big.dat"), 40000);
    EXPECT_EQ(FileSizeOf("NONE.DAT"), 0);

    uint8_t marker = 0;
    uint8_t* ptr = &marker;
    EXPECT_EQ(LoadWholeFile("NONE.DAT", &ptr), 0);
    EXPECT_EQ(ptr, &marker);

    // Into the caller's own buffer.
    uint8_t own[40000];
    ptr = own;
    EXPECT_EQ(LoadWholeFile("BIG.DAT", &ptr), 1);
    EXPECT_EQ(ptr, own);
    EXPECT_EQ(own[39999], 'q');
}

TEST_F(LoadTest, FarReadLimitsAndErrors)
{
    dir.Write("S.DAT", "abc");
    uint8_t buf[8] = {};
    int h = DosOpenRead("S.DAT");
    ASSERT_NE(h, DOS_NO_HANDLE);
    EXPECT_EQ(CA_FarRead(h, buf, 5), 0);  // the file ends early
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    DosClose(h);

    DosSetLastError(0);
    EXPECT_EQ(CA_FarRead(-1, buf, 2), 0);
    EXPECT_EQ(DosLastError(), EBADF);

    try {
        CA_FarRead(-1, buf, 65536);
        ADD_FAILURE() << "64 KB read accepted";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(HeadlessStdout(), "CA_FarRead doesn't support 64K reads yet!");
    }
}

TEST_F(LoadTest, DirectoriesAreNotFiles)
{
    std::filesystem::create_directory("SUB");
    EXPECT_EQ(DosOpenRead("SUB"), DOS_NO_HANDLE);
    EXPECT_EQ(Load("SUB"), 0);
}

TEST_F(LoadTest, AFifoIsRefusedWithoutWaitingForAWriter)
{
    ASSERT_EQ(mkfifo("F.SHL", 0600), 0);
    auto opened = std::async(std::launch::async, [] { return DosOpenRead("F.SHL"); });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Give the blocked open its writer, so the test can end.
        int writer = open("F.SHL", O_WRONLY | O_NONBLOCK);
        opened.wait();
        if (writer >= 0)
            close(writer);
        FAIL() << "opening a FIFO waited for a writer";
    }
    EXPECT_EQ(opened.get(), DOS_NO_HANDLE);
    EXPECT_EQ(DosLastError(), EINVAL);
    EXPECT_EQ(Load("F.SHL"), 0);
}

TEST(FarMemory, BudgetCountsTakenBlocks)
{
    {
        ScopedFarBudget budget(1000);
        EXPECT_EQ(FarCoreLeft(), 1000u);
        uint8_t* a = FarAlloc(600);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(FarCoreLeft(), 400u);
        EXPECT_EQ(FarAlloc(401), nullptr);
        EXPECT_EQ(FarAlloc(0), nullptr);
        uint8_t* b = FarAlloc(400);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(FarCoreLeft(), 0u);
        FarFree(a);
        EXPECT_EQ(FarCoreLeft(), 600u);
        FarFree(b);
    }
    EXPECT_GT(FarCoreLeft(), 1000000u);
}

TEST(FarMemory, BlocksKeptFromBeforeABudgetDoNotCount)
{
    // A shell started by an earlier test keeps its files for the run; a
    // budget set afterwards still offers its whole amount.
    uint8_t* kept = FarAlloc(5000);
    ASSERT_NE(kept, nullptr);
    ScopedFarBudget budget(1000);
    EXPECT_EQ(FarCoreLeft(), 1000u);
    uint8_t* a = FarAlloc(1000);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(FarCoreLeft(), 0u);
    EXPECT_EQ(FarAlloc(1), nullptr);
    FarFree(kept);
    EXPECT_EQ(FarCoreLeft(), 0u);
    FarFree(a);
    EXPECT_EQ(FarCoreLeft(), 1000u);
}

}  // namespace
