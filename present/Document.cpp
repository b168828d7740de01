#include "present/Document.h"

void PrepareText(PresenterInfo& info, const LoadedFile& file)
{
    char* text = reinterpret_cast<char*>(file.data);
    info.document = text;
    info.pages[0] = text;
    // FAITHFUL(last-byte): the last loaded byte becomes the terminator, so
    // a text file keeps one spare byte at its end.  Only the low 16 bits of
    // a length count, and every loaded file holds at least one byte.
    uint16_t length = static_cast<uint16_t>(file.length);
    text[length ? length - 1 : 0] = '\0';
    IndexPages(info);
}
