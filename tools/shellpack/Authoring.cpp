/*
 * Maps file roles to their words and to the shell's file names. It also loads a file twice over:
 * first directly, to read its first header bytes and its size so a failed load can be explained,
 * then through the shell's LoadFile. The length, fault and expanded bytes from LoadFile make up
 * the ShellFile.
 */
#include "tools/shellpack/Authoring.h"

#include <filesystem>
#include <fstream>

#include "load/BLoad.h"
#include "load/PackHeader.h"
#include "platform/DosName.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"
#include "shell/RunState.h"

bool ParseRole(const std::string& word, Role& role)
{
    // Finds the role whose RoleName equals word exactly, so the match is case-sensitive.
    for (Role r : {Role::Menu, Role::Document, Role::Order, Role::Background}) {
        if (word == RoleName(r)) {
            role = r;
            return true;
        }
    }
    return false;
}

const char* RoleName(Role role)
{
    // Role::Document breaks out to the shared return, which also names any value outside the four
    // as a document.
    switch (role) {
    case Role::Menu:
        return "menu";
    case Role::Order:
        return "order";
    case Role::Background:
        return "background";
    case Role::Document:
        break;
    }
    return "document";
}

Role RoleForName(const std::string& path)
{
    std::string base = std::filesystem::path(path).filename().string();
    if (SameIgnoringCase(base.c_str(), "MENU.SHL"))
        return Role::Menu;
    if (SameIgnoringCase(base.c_str(), "ORDER.SHL"))
        return Role::Order;
    if (SameIgnoringCase(base.c_str(), "BKGND.SHL"))
        return Role::Background;
    return Role::Document;
}

ShellFile LoadLikeShell(const std::string& path)
{
    ShellFile file;
    std::string found = FindInCurrentDirectory(path.c_str());
    std::ifstream in(found.empty() ? path : found, std::ios::binary);
    if (!in)
        return file;
    file.opened = true;
    uint8_t header[14] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    size_t got = static_cast<size_t>(in.gcount());
    // Reading fewer than 14 bytes sets eof and fail, which would make seekg and tellg fail too.
    // Clearing first keeps fileSize right for short files.
    in.clear();
    in.seekg(0, std::ios::end);
    file.fileSize = static_cast<uint64_t>(in.tellg());
    PackHeader h = ReadPackHeader(header, got);
    if (h.kind != PackKind::PLAIN) {
        file.compressed = true;
        file.type = h.type;
        file.expanded = h.expanded;
        file.packed = h.compressed;
        file.headerLength = h.length;
    }
    // True when a packed header reports a length greater than the number of bytes the first read
    // got.
    file.headerShort = file.compressed && got < file.headerLength;

    ResetRunState();
    uint8_t* data = nullptr;
    LoadResult result = LoadFile(path.c_str(), &data);
    file.length = result.length;
    file.fault = result.fault;
    if (data && file.length > 0)
        file.bytes.assign(data, data + file.length);
    FarFree(data);
    return file;
}
