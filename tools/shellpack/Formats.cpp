/*
 * Turns a screen of 80x25 character and attribute byte pairs into plain UTF-8 text, ANSI-coloured
 * text, an HTML page or 640x400 palette pixels, and reads a PSF1 font and any PNG back in. Char
 * and Attr index the shared cell layout. The text, ANSI and HTML writers map characters through
 * Cp437ToUnicode, while the HTML page and ScreenPixels draw glyphs from a VgaFont that LoadVgaFont
 * must have filled. Each libpng user passes a PngError as the error pointer and calls setjmp
 * before its first libpng call that can fail; OnPngError copies the message there and jumps back.
 * GlyphSheet and Base64 together embed the font in the HTML as a data URL.
 */
#include "tools/shellpack/Formats.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/AttrMap.h"
#include "platform/Console.h"
#include "platform/Cp437.h"

namespace {

// Each cell is two bytes, character first, in rows of SCREEN_COLS. For example, col 3 of row 1
// with 80 columns is byte (1*80+3)*2 = 166. There is no bounds check, so col and row must lie on
// the screen.
uint8_t Char(const Cells& cells, int col, int row)
{
    return cells[(static_cast<size_t>(row) * SCREEN_COLS + col) * 2];
}

// The attribute is the byte right after the character. The writers below read its low nibble as
// foreground, bits 4-6 as background and bit 7 as blink.
uint8_t Attr(const Cells& cells, int col, int row)
{
    return cells[(static_cast<size_t>(row) * SCREEN_COLS + col) * 2 + 1];
}

// Masking to 24 bits means the output is always "#" and six digits, which fits the 8-byte buffer
// with its terminator; 0xAA5500 gives "#aa5500".
std::string Hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

std::string ScreenText(const Cells& cells)
{
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        std::string line;
        for (int col = 0; col < SCREEN_COLS; col++)
            AppendUtf8(line, Cp437ToUnicode(Char(cells, col, row)));
        // Only trailing ' ' bytes of the converted line are removed. Every row still gets its
        // newline, so the result has SCREEN_ROWS lines, even when some of them are empty.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string ScreenAnsi(const Cells& cells)
{
    std::string out;
    for (int row = 0; row < SCREEN_ROWS; row++) {
        // -1 matches no attribute byte, so each row opens with a full SGR sequence even when its
        // first cell matches the previous row's last one.
        int current = -1;
        for (int col = 0; col < SCREEN_COLS; col++) {
            int attr = Attr(cells, col, row);
            if (attr != current) {
                // For example, attr 0x9E gives fg 14: bit 3 chooses the bright base 90, and
                // PcToAnsi maps the low 3 bits. It gives bg 1 and, because bit 7 is set, ";5" for
                // blink. Each sequence starts with 0, so blink or colour from the previous
                // attribute never carries over.
                int fg = attr & 0x0F;
                int bg = (attr >> 4) & 0x07;
                out += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + PcToAnsi(fg & 7)) + ";" +
                       std::to_string(40 + PcToAnsi(bg)) + (attr & 0x80 ? ";5" : "") + "m";
                current = attr;
            }
            AppendUtf8(out, Cp437ToUnicode(Char(cells, col, row)));
        }
        // The reset at each row's end keeps the last cell's colours off the newline and off
        // whatever the terminal prints after the screen.
        out += "\x1b[0m\n";
    }
    return out;
}

namespace {

// Carries the jump target and the last error text between OnPngError and the function that called
// setjmp; libpng gets it as its error pointer.
struct PngError {
    std::jmp_buf jump;
    char message[200];
};

// The message is copied into the fixed buffer, cut to 199 characters, so the caller can read it
// after the jump. The handler never returns, as libpng requires of an error handler.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", message);
    std::longjmp(e->jump, 1);
}

// Warnings are dropped, so libpng prints nothing for them.
void OnPngWarning(png_structp, png_const_charp)
{
}

}  // namespace

namespace {

// libpng's write callback. It appends each chunk of encoded bytes to the std::string that
// png_set_write_fn registered as the io pointer, so the whole PNG is built in memory.
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush when the output is a string.
void NoFlush(png_structp)
{
}

// The font as a PNG sheet of 16x16 glyphs of 8x16 pixels, glyph n at
// column n % 16 and row n / 16: ink opaque, the rest transparent.
std::string GlyphSheet(const VgaFont& font)
{
    // 16 glyphs of 8 pixels across and 16 glyphs of 16 rows down, so every one of the 256 glyphs
    // has its own slot.
    constexpr int WIDTH = 16 * 8;
    constexpr int HEIGHT = 16 * 16;
    // One bit a pixel: a glyph row's byte is its 8 pixels.
    std::vector<uint8_t> bits(static_cast<size_t>(WIDTH / 8) * HEIGHT);
    // Each sheet row is 16 bytes, one per glyph, so a font row byte drops straight into a 1-bit
    // row with its high bit leftmost. For example, y = 35 and gx = 2 copy row 3 of glyph 34.
    for (int y = 0; y < HEIGHT; y++) {
        for (int gx = 0; gx < 16; gx++)
            bits[static_cast<size_t>(y) * 16 + gx] = font.glyphs[(y / 16) * 16 + gx][y % 16];
    }
    std::vector<png_bytep> rows(HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        rows[y] = &bits[static_cast<size_t>(y) * 16];
    // Both palette entries are white. Only the tRNS alpha tells ink (index 1, opaque) from
    // background (index 0, transparent), and the alpha is all that a CSS mask reads.
    png_color palette[2] = {{255, 255, 255}, {255, 255, 255}};
    png_byte alpha[2] = {0, 255};

    std::string out;
    PngError e{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::bad_alloc();
    }
    // Any libpng error after this point lands here. The function has no error string to hand back,
    // so it throws std::bad_alloc, as it does when the structs cannot be created.
    if (setjmp(e.jump)) {
        png_destroy_write_struct(&png, &info);
        throw std::bad_alloc();
    }
    // Output goes to out through AppendToString instead of a FILE.
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, WIDTH, HEIGHT, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 2);
    png_set_tRNS(png, info, alpha, 2, nullptr);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encodes three input bytes into four digits and pads a short final group with '='. For example, a
// last lone byte 0x4D gives n = 0x4D0000, digit indices 19 and 16, then "==". Empty input gives an
// empty string.
std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

}  // namespace

std::string ScreensHtml(const std::vector<Cells>& screens, const std::vector<std::string>& captions,
                        const std::string& title, const VgaFont& font)
{
    // The font's PNG sheet becomes a data URL used as a CSS mask, so the page needs no other
    // files.
    std::string sheet = "url(data:image/png;base64," + Base64(GlyphSheet(font)) + ")";
    // Each cell is its background colour; its ::before is the glyph, the
    // text colour seen through the glyph's pixels in the sheet.  The
    // character itself stays in the page, unseen, for copying and search.
    std::string css =
        "html,body{margin:0;padding:0;background:#000}\n"
        ".screen{display:block;width:640px;height:400px;overflow:hidden}\n"
        ".screen+.screen{margin-top:16px}\n"
        ".screen div{height:16px;white-space:nowrap;overflow:hidden}\n"
        ".screen i{display:inline-block;position:relative;width:8px;height:16px;overflow:hidden;"
        "vertical-align:top;font:normal 16px/16px monospace;-webkit-text-fill-color:transparent}\n"
        ".screen i::before{content:\"\";position:absolute;left:0;top:0;width:8px;height:16px;"
        "background-color:currentColor;image-rendering:pixelated;"
        "-webkit-mask-image:" + sheet + ";mask-image:" + sheet + ";"
        "-webkit-mask-repeat:no-repeat;mask-repeat:no-repeat}\n"
        ".k::before{animation:blink 1.07s step-end infinite}\n"
        "@keyframes blink{50%{background-color:transparent}}\n";
    // One class for each colour, foreground fN and background bN, and one
    // for each glyph's place in the sheet, gN.
    for (int pc = 0; pc < 16; pc++) {
        // Sixteen foreground classes but only eight background ones, because the background takes
        // just bits 4-6 and bit 7 is blink (class k).
        css += ".f" + std::to_string(pc) + "{color:" + Hex(VgaRgb(pc)) + "}";
        if (pc < 8)
            css += ".b" + std::to_string(pc) + "{background:" + Hex(VgaRgb(pc)) + "}";
        css += "\n";
    }
    for (int g = 0; g < 256; g++) {
        // Shifts the sheet so that glyph g sits at the cell's origin. g = 65 is sheet column 1,
        // row 4, which gives "-8px -64px".
        std::string at = std::to_string(-(g % 16) * 8) + "px " + std::to_string(-(g / 16) * 16) + "px";
        css += ".g" + std::to_string(g) + "::before{-webkit-mask-position:" + at + ";mask-position:" + at + "}\n";
    }
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>";
    // Only '<' and '&' are replaced in the title; every other byte is copied as is.
    for (char ch : title)
        out += ch == '<' ? std::string("&lt;") : ch == '&' ? std::string("&amp;") : std::string(1, ch);
    out += "</title>\n<style>\n" + css + "</style></head><body>\n";
    for (size_t s = 0; s < screens.size(); s++) {
        const Cells& cells = screens[s];
        out += "<section class=\"screen\"";
        // Captions are optional. A screen past the end of captions gets no title attribute.
        if (s < captions.size())
            out += " title=\"" + captions[s] + "\"";
        out += ">\n";
        for (int row = 0; row < SCREEN_ROWS; row++) {
            out += "<div>";
            for (int col = 0; col < SCREEN_COLS; col++) {
                int attr = Attr(cells, col, row);
                uint8_t ch = Char(cells, col, row);
                // Each cell becomes an <i> with f, b, an optional k and g classes. For example,
                // attr 0x9E with char 0x41 gives "f14 b1 k g65".
                out += "<i class=\"f" + std::to_string(attr & 0x0F) + " b" + std::to_string((attr >> 4) & 7) +
                       (attr & 0x80 ? " k" : "") + " g" + std::to_string(ch) + "\">";
                // The character is kept as text but drawn transparent. A blank becomes &nbsp; so
                // that the cell holds a character instead of collapsible whitespace.
                char32_t cp = Cp437ToUnicode(ch);
                if (cp == '<')
                    out += "&lt;";
                else if (cp == '&')
                    out += "&amp;";
                else if (cp == ' ')
                    out += "&nbsp;";
                else
                    AppendUtf8(out, cp);
                out += "</i>";
            }
            out += "</div>\n";
        }
        out += "</section>\n";
    }
    out += "</body></html>\n";
    return out;
}

// Drops the CR of each CR LF pair, so lines end in LF. A lone CR, like any other control byte or
// high byte, goes through Cp437ToUnicode. Printable ASCII and LF are copied unchanged.
std::string PrintedText(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (c == '\n' || (c >= 0x20 && c < 0x7F))
            out += static_cast<char>(c);
        else
            AppendUtf8(out, Cp437ToUnicode(c));
    }
    return out;
}

std::string DefaultFontPath()
{
    // A set but empty SHELLPACK_FONT falls back to the built-in path.
    const char* env = std::getenv("SHELLPACK_FONT");
    if (env && *env)
        return env;
    return "/usr/share/consolefonts/default8x16.psf.gz";
}

bool LoadVgaFont(const std::string& path, VgaFont& font, std::string& error)
{
    // gzread passes an uncompressed file through as it is.
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open the VGA font " + path +
                " (it comes with the console-data package; SHELLPACK_FONT names another)";
        return false;
    }
    uint8_t header[4];
    // The header must be 4 bytes, with two fixed leading bytes and a fourth byte of 16, the glyph
    // height the message names. Then exactly 4096 bytes of glyphs are read straight into
    // font.glyphs, 16 rows per glyph in code order. A short read fails, and font.glyphs may
    // already be partly overwritten when false comes back.
    int got = gzread(in, header, sizeof header);
    bool ok = got == 4 && header[0] == 0x36 && header[1] == 0x04 && header[3] == 16;
    if (ok)
        ok = gzread(in, font.glyphs, sizeof font.glyphs) == static_cast<int>(sizeof font.glyphs);
    gzclose(in);
    if (!ok)
        error = path + " is not a PSF1 font of 8x16 glyphs";
    return ok;
}

std::vector<uint8_t> ScreenPixels(const Cells& cells, const VgaFont& font)
{
    // Pixel (col*8+x, row*16+y) takes fg where the glyph bit is set and bg elsewhere, with bit 7
    // leftmost. For example, row bits 0x18 at x = 3 test 0x10 and give fg. The background keeps
    // only bits 4-6, so the blink bit never changes a pixel.
    std::vector<uint8_t> pixels(static_cast<size_t>(PNG_WIDTH) * PNG_HEIGHT);
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t ch = Char(cells, col, row);
            uint8_t attr = Attr(cells, col, row);
            uint8_t fg = attr & 0x0F;
            uint8_t bg = (attr >> 4) & 0x07;
            for (int y = 0; y < 16; y++) {
                uint8_t bits = font.glyphs[ch][y];
                uint8_t* line = &pixels[static_cast<size_t>(row * 16 + y) * PNG_WIDTH + col * 8];
                for (int x = 0; x < 8; x++)
                    line[x] = bits & (0x80 >> x) ? fg : bg;
            }
        }
    }
    return pixels;
}


// pixels must hold PNG_WIDTH*PNG_HEIGHT palette indices. Each pair packs left pixel high, so
// indices 14 and 1 become 0xE1.
bool WritePng(std::FILE* out, const std::vector<uint8_t>& pixels, std::string& error)
{
    // Packed two pixels a byte, prepared before libpng can jump out.
    std::vector<uint8_t> packed(static_cast<size_t>(PNG_WIDTH / 2) * PNG_HEIGHT);
    for (size_t i = 0; i < packed.size(); i++)
        packed[i] = static_cast<uint8_t>((pixels[2 * i] << 4) | (pixels[2 * i + 1] & 0x0F));
    std::vector<png_bytep> rows(PNG_HEIGHT);
    for (int y = 0; y < PNG_HEIGHT; y++)
        rows[y] = &packed[static_cast<size_t>(y) * (PNG_WIDTH / 2)];
    png_color palette[16];
    for (int pc = 0; pc < 16; pc++) {
        uint32_t rgb = VgaRgb(pc);
        // Splits VgaRgb's 0xRRGGBB into bytes; each png_byte cast keeps the low 8 bits.
        palette[pc] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
    }

    PngError e{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // The libpng message reaches the caller through error. out is left open for the caller in
    // every case.
    if (setjmp(e.jump)) {
        png_destroy_write_struct(&png, &info);
        error = e.message;
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, PNG_WIDTH, PNG_HEIGHT, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPng(const std::string& path, RgbImage& image, std::string& error)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    PngError e{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &e, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(in);
        error = "out of memory";
        return false;
    }
    // Filled before any libpng call that can jump.
    std::vector<uint8_t>* data = new std::vector<uint8_t>;
    std::vector<png_bytep>* rows = new std::vector<png_bytep>;
    if (setjmp(e.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        delete data;
        delete rows;
        error = path + ": " + e.message;
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    // These transforms expand palette, low-bit grey and tRNS to 8 bits, cut 16-bit samples to 8,
    // turn grey into RGB and drop alpha. After png_read_update_info every row is therefore 3 bytes
    // per pixel, which the copy loop below relies on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    int width = static_cast<int>(png_get_image_width(png, info));
    int height = static_cast<int>(png_get_image_height(png, info));
    size_t rowBytes = png_get_rowbytes(png, info);
    data->resize(rowBytes * height);
    rows->resize(height);
    for (int y = 0; y < height; y++)
        (*rows)[y] = data->data() + rowBytes * y;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    // Packs each RGB triple into 0xRRGGBB, so bytes 12h 34h 56h become 0x123456, row by row like
    // RgbImage::At reads them.
    for (int y = 0; y < height; y++) {
        const uint8_t* p = data->data() + rowBytes * y;
        for (int x = 0; x < width; x++)
            image.pixels[static_cast<size_t>(y) * width + x] =
                (uint32_t{p[3 * x]} << 16) | (uint32_t{p[3 * x + 1]} << 8) | p[3 * x + 2];
    }
    delete data;
    delete rows;
    return true;
}
