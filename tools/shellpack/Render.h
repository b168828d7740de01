// Rendering a file as the shell shows it: the real presenter on the
// headless console, page by page, and for the order form the bytes the
// print flow sends to the printer.
#pragma once

#include <string>
#include <vector>

#include "tools/shellpack/Authoring.h"
#include "tools/shellpack/Formats.h"

struct RenderRequest {
    Role role = Role::Document;
    int page = 1;             // 1-based; 0 for every page
    std::string background;   // a background file, or empty for none
};

struct RenderedPage {
    int number;          // 1-based
    Cells cells;         // the screen (menu and documents)
    std::string printed; // the printed bytes of the page (order form)
};

struct Rendering {
    int pageCount = 0;
    std::vector<RenderedPage> pages;
    std::string printedBanner;  // the line a print job opens with
};

// The reason a file cannot be rendered.
struct RenderFailure {
    std::string message;
};

// Renders the requested pages; throws RenderFailure.
Rendering RenderFile(const std::string& path, const RenderRequest& request);

// The subcommands of shellpack.
int RenderCommand(int argc, char** argv);
int LintCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
