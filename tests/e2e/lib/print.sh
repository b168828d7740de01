# The print dialogues, driven from the main menu in the tmux session of
# tmux.sh (source that first).

# Choice 4, then option $1, until its confirmation $2 shows.
open_print()
{
    e2e_keys 4
    e2e_wait_for "PRINTING OPTIONS"
    e2e_keys "$1"
    e2e_wait_for "$2"
}

order_form_confirmation="You have chosen to print the Order Form."
manual_confirmation="You have chosen to print out this Manual."

# The order form or the whole manual, confirmed with ENTER.
order_form()
{
    open_print 2 "$order_form_confirmation"
    e2e_keys Enter
}

manual()
{
    open_print 1 "$manual_confirmation"
    e2e_keys Enter
}

# The printer problem, ENTER back to the confirmation $1, ESC to the menu.
problem_then_menu()
{
    e2e_wait_for "There seems to be a problem"
    e2e_keys Enter
    e2e_wait_for "$1"
    e2e_keys Escape
    e2e_wait_for "[ESC] to Quit"
}

# Waits up to $1 seconds for the printer problem.  Status 1 when "done"
# showed instead, 2 when the problem never showed.
await_problem()
{
    local end screen
    end=$(e2e_deadline "$1")
    while e2e_before "$end"; do
        screen=$(e2e_capture)
        grep -qF "There seems to be a problem" <<<"$screen" && return 0
        grep -qF "PRINTING IS DONE." <<<"$screen" && return 1
        sleep 0.05
    done
    return 2
}
