// Everything that lives for a run, back to its start: for the tools and
// tests that run the shell's code more than once in one process.
#pragma once

// The screen model, the presenter's state (nesting flag, layout observer,
// background image), the print dialogues' record, the far heap's budget,
// the quit hooks, the last file error, and what the back end keeps (the
// headless back end's keys, standard output and printer).  The caller's
// DocumentSet is its own: SetUpRecords gives it its start values.
void ResetRunState();
