// The printer for tests: a scripted status byte and captured output.
#include "platform/headless/HeadlessPrinter.h"

namespace {

// Scripted status byte, 90h after a reset; PrinterStatus returns it unchanged.
uint8_t status = 0x90;
HeadlessPrinterFailure failure = PRINTER_JOBS_SUCCEED;
// While jobOpen is true, jobs.back() is the open job, because PrinterOpen sets both together.
std::vector<HeadlessPrinterJob> jobs;
std::string output;
size_t strayBytes;
int statusQueries;
int openAttempts;
bool jobOpen;
// Title set by HeadlessSetAlreadyPrinted.
std::string alreadyPrinted;

}  // namespace

void HeadlessPrinterReset()
{
    status = 0x90;
    failure = PRINTER_JOBS_SUCCEED;
    jobs.clear();
    output.clear();
    strayBytes = 0;
    statusQueries = 0;
    openAttempts = 0;
    jobOpen = false;
    alreadyPrinted.clear();
}

void HeadlessSetAlreadyPrinted(const char* title)
{
    alreadyPrinted = title;
}

void HeadlessSetPrinterStatus(uint8_t value)
{
    status = value;
}

void HeadlessSetPrinterFailure(HeadlessPrinterFailure value)
{
    failure = value;
}

const std::vector<HeadlessPrinterJob>& HeadlessPrinterJobs()
{
    return jobs;
}

const std::string& HeadlessPrinterOutput()
{
    return output;
}

size_t HeadlessPrinterStrayBytes()
{
    return strayBytes;
}

int HeadlessPrinterStatusQueries()
{
    return statusQueries;
}

int HeadlessPrinterOpenAttempts()
{
    return openAttempts;
}

bool HeadlessPrinterJobOpen()
{
    return jobOpen;
}

uint8_t PrinterStatus()
{
    statusQueries++;
    return status;
}

bool PrinterOpen(const char* title)
{
    // Counted before the refusal check, so refused attempts are counted too.
    openAttempts++;
    if (failure == PRINTER_REFUSES_JOBS)
        return false;
    // A null title is recorded as an empty one.
    jobs.push_back({title ? title : "", "", false});
    jobOpen = true;
    return true;
}

void PrinterWrite(const char* data, size_t n)
{
    output.append(data, n);
    // Every byte goes to output; only bytes written while no job is open count as stray.
    if (jobOpen)
        jobs.back().bytes.append(data, n);
    else
        strayBytes += n;
}

bool PrinterAlreadyPrinted(const char* title)
{
    // A match clears the stored title, so only the first query for it answers true.
    if (alreadyPrinted.empty() || alreadyPrinted != title)
        return false;
    alreadyPrinted.clear();
    return true;
}

bool PrinterClose()
{
    // A second close answers false; in PRINTER_JOBS_FAIL the job is still marked closed.
    if (!jobOpen)
        return false;
    jobOpen = false;
    jobs.back().closed = true;
    return failure == PRINTER_JOBS_SUCCEED;
}
