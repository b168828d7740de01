/*
 * Runs ShellMain under RunCatchingFailures and exits with the status it answers.
 */
#include "platform/Backend.h"
#include "platform/ShellQuit.h"
#include "shell/Shell.h"

int main(int argc, char** argv)
{
    ProgramExit(RunCatchingFailures(ShellMain, argc, argv));
}
