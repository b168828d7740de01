#include "platform/Backend.h"
#include "shell/Shell.h"

int main(int argc, char** argv)
{
    ProgramExit(ShellMain(argc, argv));
}
