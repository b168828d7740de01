// The few pieces of the C++ runtime library that the program's own code
// uses, so that starvane-shell never loads the shared one: loading it costs
// more start-up time and memory than the whole rest of the program.  The
// program is built without exceptions; where the library would throw, these
// end the program as a fatal error instead.  Only starvane-shell and its test
// link this file; the tools and the other tests use the full runtime.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/ShellQuit.h"

namespace {

// Ending the program may allocate again (in a clean-up hook); a failure
// there comes back here and ends the program without running that hook
// again, as every hook runs once.
[[noreturn]] void OutOfMemory()
{
    ShellQuitWithNote("starvane-shell: out of memory", nullptr);
}

// A container asked to hold more than it can, a string made from a null
// pointer or read past its end: a fault of the program, not of its input.
[[noreturn]] void InternalError(const char* what)
{
    char note[160];
    std::snprintf(note, sizeof note, "starvane-shell: internal error (%s)", what ? what : "");
    ShellQuitWithNote(note, nullptr);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size ? size : 1))
        return block;
    OutOfMemory();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

// Where the standard containers report their failures.
namespace std {

void __throw_bad_alloc()
{
    OutOfMemory();
}

void __throw_bad_array_new_length()
{
    OutOfMemory();
}

void __throw_length_error(const char* what)
{
    InternalError(what);
}

void __throw_logic_error(const char* what)
{
    InternalError(what);
}

// A position past a string's end (substr, erase, ...); the library's
// message holds only %s and %zu conversions.
void __throw_out_of_range_fmt(const char* format, ...)
{
    char what[120];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    InternalError(what);
}

}  // namespace std
