/*
 * Puts each run-wide module back to its start state, from the back end to the quit hooks.
 */
#include "shell/RunState.h"

#include "platform/Backend.h"
#include "platform/ConsoleModel.h"
#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/ShellQuit.h"
#include "present/Presenter.h"
#include "print/PrintMenu.h"

void ResetRunState()
{
    BackendReset();
    ConsoleReset();
    ResetPresenterState();
    dialogInfo = PresenterInfo{};
    // -1 lifts any far heap limit.
    FarSetBudget(-1);
    ClearQuitHooks();
    DosSetLastError(0);
}
