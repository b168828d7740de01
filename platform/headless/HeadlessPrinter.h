// Test API of the recording printer: the status byte is scripted, every
// byte written is captured job by job, and a job can be made to fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Backend.h"

enum HeadlessPrinterFailure {
    PRINTER_JOBS_SUCCEED,   // every job opens and finishes
    PRINTER_REFUSES_JOBS,   // PrinterOpen answers false
    PRINTER_JOBS_FAIL,      // jobs open, but PrinterClose answers false
};

struct HeadlessPrinterJob {
    std::string title;
    std::string bytes;
    bool closed;
};

// Status 90h (ready), jobs succeed, nothing captured, counters cleared.
void HeadlessPrinterReset();
void HeadlessSetPrinterStatus(uint8_t status);
void HeadlessSetPrinterFailure(HeadlessPrinterFailure failure);
// Every job opened since the reset, in order.
const std::vector<HeadlessPrinterJob>& HeadlessPrinterJobs();
// Every byte written since the reset, inside a job or not.
const std::string& HeadlessPrinterOutput();
// Bytes written while no job was open.
size_t HeadlessPrinterStrayBytes();
int HeadlessPrinterStatusQueries();
int HeadlessPrinterOpenAttempts();
bool HeadlessPrinterJobOpen();
// The next PrinterAlreadyPrinted for this title answers true (once).
void HeadlessSetAlreadyPrinted(const char* title);
