// Headless display and scripted keyboard.
#include <deque>

#include "platform/ConsoleModel.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"

namespace {

// Keys waiting to be read, front first; HEADLESS_IDLE entries stand for empty polls.
std::deque<int> script;
std::string stdoutText;
int beeps;
bool displayStarted;
int restores;

}  // namespace

void HeadlessReset()
{
    ConsoleReset();
    script.clear();
    stdoutText.clear();
    beeps = 0;
    displayStarted = false;
    restores = 0;
}

// BackendReset also clears the recording printer, which HeadlessReset leaves alone.
void BackendReset()
{
    HeadlessReset();
    HeadlessPrinterReset();
}

void HeadlessPushKeys(const std::vector<int>& keys)
{
    script.insert(script.end(), keys.begin(), keys.end());
}

void HeadlessType(const std::string& text)
{
    for (unsigned char ch : text)
        script.push_back(ch);
}

size_t HeadlessKeysLeft()
{
    return script.size();
}

const std::string& HeadlessStdout()
{
    return stdoutText;
}

int HeadlessBeeps()
{
    return beeps;
}

bool HeadlessDisplayStarted()
{
    return displayStarted;
}

int HeadlessRestores()
{
    return restores;
}

void BackendStartDisplay()
{
    displayStarted = true;
}

void BackendShow()
{
}

int BackendReadKey(bool wait)
{
    // A poll takes one entry even when it is HEADLESS_IDLE, so each idle entry empties exactly one
    // poll.
    if (!wait) {
        if (script.empty())
            return PC_KEY_NONE;
        int key = script.front();
        script.pop_front();
        return key == HEADLESS_IDLE ? PC_KEY_NONE : key;
    }
    // A waiting read drops the idle entries in front; for the script {IDLE, IDLE, 'a'} it returns
    // 'a' and leaves the script empty.
    while (!script.empty() && script.front() == HEADLESS_IDLE)
        script.pop_front();
    if (script.empty())
        throw KeysExhausted{};
    int key = script.front();
    script.pop_front();
    return key;
}

void BackendBeep()
{
    beeps++;
}

void BackendRestore()
{
    restores++;
}

void StdoutWrite(const char* data, size_t n)
{
    stdoutText.append(data, n);
}

// Standard output is only appended to a string here, so finishing it cannot fail.
bool StdoutFinish()
{
    return true;
}

void ProgramExit(int status)
{
    // A restore is counted before the throw, so a test can check that an exit would have restored
    // the display.
    BackendRestore();
    throw HeadlessExit{status};
}
