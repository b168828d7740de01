// Shared pieces of the authoring commands (render, lint, check): the role a
// file plays in the shell, and loading a file as the shell loads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "load/BLoad.h"

enum class Role { Menu, Document, Order, Background };

// "menu", "document", "order", "background"; false for any other word.
bool ParseRole(const std::string& word, Role& role);
const char* RoleName(Role role);
// The role the shell gives a file of this name (letter case ignored):
// MENU.SHL the menu, ORDER.SHL the order form, BKGND.SHL the background,
// anything else a document.
Role RoleForName(const std::string& path);

// A file as BLoad answered it.
struct ShellFile {
    bool opened = false;         // the file could be opened
    int32_t length = 0;          // BLoad's answer: 0 when the shell refuses it
    std::vector<uint8_t> bytes;  // the loaded (expanded) bytes
    LoadFault fault = LoadFault::NONE;  // what stopped the load
    // From the file itself, to tell why a load failed.
    uint64_t fileSize = 0;
    bool compressed = false;     // COMP or CMP1 header
    bool headerShort = false;    // the file ends inside its header
    unsigned type = 0;
    uint32_t expanded = 0;
    uint32_t packed = 0;         // compressed length in the header (CMP1)
    uint32_t headerLength = 0;
};

// Loads path through the shell's loader (a bare name is found without
// regard to letter case, as the shell finds it).  Never ends the program.
ShellFile LoadLikeShell(const std::string& path);

// The size of a background image: 7-byte header, 80x25 cells of 2 bytes.
constexpr size_t BACKGROUND_BYTES = 7 + 80 * 25 * 2;
