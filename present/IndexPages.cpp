// The page index of a loaded document and its CR LF rewrite.
#include "present/Presenter.h"
#include "platform/ShellQuit.h"

void IndexPages(PresenterInfo& info)
{
    int n = 1;
    char* p = info.pages[0];
    while (*p != '\0') {
        char byte = *p++;
        if (byte == '\r' && *p == '\n') {
            p[-1] = ' ';
            p++;
        } else if (byte == '^') {
            // p[1] is looked at only when p[0] is known to be 'E'.
            if (p[0] == 'E' && p[1] == 'P') {
                // FAITHFUL(page-limit): 39 pages; the fortieth ^EP is fatal.
                if (n >= TP_MAXPAGES) {
                    layoutFault = LayoutFault::TOO_MANY_PAGES;
                    ShellQuit("SHELL ERROR : Too many TextPresenter() pages. --> %d", n);
                }
                info.pages[n++] = p + 2;
            }
            // The two bytes after a caret are passed whatever they are, so a
            // CR LF there stays; a NUL among them ends the scan.
            for (int i = 0; i < 2 && *p != '\0'; i++)
                p++;
        }
    }
    info.numPages = static_cast<int8_t>(n - 1);
}
