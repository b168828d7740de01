// shellpack: packs data files into the shell's compressed form, unpacks
// them, tells what a file holds, draws and checks documents.  Each command
// lives in its own file; this one reads the command word and reports
// failures.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "tools/shellpack/Codec.h"
#include "tools/shellpack/Render.h"

namespace {

// Printed by --help. The pack entry's 64 KB limit is what PackCommand is told to skip with
// --any-size.
const char USAGE[] =
    "usage: shellpack pack [--any-size] IN OUT\n"
    "                                 compress IN into a CMP1 file (type 2); IN must be\n"
    "                                 below 64 KB, the most the shell loads, unless\n"
    "                                 --any-size\n"
    "       shellpack unpack IN OUT   expand a plain, COMP or CMP1 file\n"
    "       shellpack info FILE       show the file's kind and lengths\n"
    "       shellpack render [--role menu|document|order] [--page N | --all]\n"
    "                        [--background FILE] [--format text|ansi|html|png]\n"
    "                        [-o OUT] FILE\n"
    "                                 draw pages as the shell shows them (the order\n"
    "                                 form: as it prints); several pages with -o\n"
    "                                 go to OUT-1, OUT-2, ...; --all adds each page\n"
    "                                 that looks different when turned back to\n"
    "       shellpack render --keys KEYS [--format F] [-o OUT] DIR|FILE\n"
    "                                 the screen after the keys, as \"2 PGDN PGUP\":\n"
    "                                 from the menu of data directory DIR, or from\n"
    "                                 the first page of FILE\n"
    "       shellpack render --print manual|order [--utf8] [-o OUT] DIR\n"
    "                                 the bytes the shell prints for that choice\n"
    "                                 (code page 437; UTF-8 as a text queue gets it)\n"
    "       shellpack lint [--strict] [--role ROLE] [--disable RULE,...] FILE...\n"
    "                                 report what the shell refuses or loses\n"
    "                                 (errors) or shows in a surprising way\n"
    "                                 (warnings); --list-rules names the rules\n"
    "       shellpack check [--strict] [--disable RULE,...] DIR\n"
    "                                 lint the six files of DIR, each in its role\n"
    "       shellpack --help          show this text\n"
    "       shellpack --version       show the version\n";

// The version string is filled in at build time from STARVANE_VERSION.
const char VERSION[] =
    "shellpack (starvane-shell) " STARVANE_VERSION "\n"
    "Copyright (C) 2026 The starvane-shell developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Runs pack, unpack or info; false when the command line is not one of them.
bool Codec(int argc, char** argv)
{
    // argv[1] exists here because main only calls Codec when argc is at least 2.
    std::string command = argv[1];
    if (command == "pack") {
        // --any-size is accepted only as the word right after pack with exactly five arguments.
        // Either way IN and OUT are the last two, so "pack --any-size a b" and "pack a b" both
        // work.
        bool anySize = argc == 5 && std::strcmp(argv[2], "--any-size") == 0;
        if (argc != 4 && !anySize)
            return false;
        PackCommand(argv[argc - 2], argv[argc - 1], anySize);
    } else if (command == "unpack" && argc == 4) {
        UnpackCommand(argv[2], argv[3]);
    } else if (command == "info" && argc == 3) {
        InfoCommand(argv[2]);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // With no arguments the command is empty. It matches no word below and reaches the "no command
    // given" message.
    std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "--help" || command == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (command == "--version") {
            std::fputs(VERSION, stdout);
            return 0;
        }
        // render, lint and check return their own status directly, so they skip the flush check at
        // the end.
        if (command == "render")
            return RenderCommand(argc, argv);
        if (command == "lint")
            return LintCommand(argc, argv);
        if (command == "check")
            return CheckCommand(argc, argv);
        // The argc test comes first, so Codec never reads a missing argv[1].
        if (argc < 2 || !Codec(argc, argv)) {
            std::fprintf(stderr, "shellpack: %s; try 'shellpack --help'\n",
                         command.empty() ? "no command given" : ("bad command line: " + command).c_str());
            return 1;
        }
    } catch (const PackFailure& failure) {
        std::fprintf(stderr, "shellpack: %s\n", failure.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "shellpack: out of memory\n");
        return 1;
    }
    // When stdout is a file or pipe, output is buffered, and a write error may only show when it
    // is flushed. Checking the flush keeps a failed write from exiting with 0.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "shellpack: cannot write standard output\n");
        return 1;
    }
    return 0;
}
