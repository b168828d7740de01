#!/usr/bin/env python3
"""Start-up cost of the shell against `dialog`, measured in the same run.

Each round starts the shell (in the sample data directory) and a `dialog
--menu` of about the same size in a fresh 80x25 pseudo-terminal, in
alternating order, and records:

  first frame  time from spawning the program to the last byte of its first
               full menu: the shell's status line (or the menu's last item
               for dialog) has arrived and the output then stays quiet;
  CPU by then  the CPU time the program had used when it sat at that menu
               (/proc/PID/schedstat), steadier than the wall time on a
               busy machine, as is the first frame less the time the
               program spent runnable but waiting for a CPU;
  peak RSS     VmHWM of the process sitting at that menu;
  libraries    shared objects mapped at that moment.

Then `/VER` and `dialog --print-version` are run many times with their
output thrown away, and their whole-process CPU time (user + system, from
wait4) compared.  Every figure is a median; the ratios are shell / dialog.
"""

import argparse
import fcntl
import os
import re
import select
import signal
import statistics
import struct
import sys
import termios
import time

ROWS, COLS = 25, 80
QUIET = 0.060       # output quiet this long after the marker ends a frame
FRAME_LIMIT = 5.0   # give up on a program that shows no menu by then
EXIT_LIMIT = 2.0    # bounded wait for a program to go after SIGTERM

ESCAPES = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()*+][0-~]|.)")
SPACES = re.compile(rb"\s+")

DIALOG_MENU = [
    "--title", "MAIN MENU", "--menu",
    "Welcome, traveller, to the drowned kingdom of Tolvern.", "20", "76", "6",
    "1", "Quick start                  play in five minutes",
    "2", "Instructions / manual        story, controls and tips",
    "3", "Other products               more from Quillmor",
    "4", "Print manual or order form   on paper, for your shelf",
    "5", "Play Tolvern                 begin the adventure",
    "ESC", "Quit                      leave for the end screen",
]


def plain(data):
    """The text a terminal would show, as far as a search needs it: escape
    sequences and all white space (which curses may skip over) removed."""
    return SPACES.sub(b"", ESCAPES.sub(b"", data))


def base_env(args):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "HOME": os.environ.get("HOME", "/"),
           "TERM": args.term}
    if args.lang:
        env["LANG"] = args.lang
    return env


def open_pty():
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    return master, slave


def spawn_in_pty(argv, env, cwd, master, slave):
    """Starts argv as a session leader whose controlling terminal is the
    pty's slave side (opened after setsid, so it becomes the controlling
    terminal).  Returns the pid and the time just before the spawn."""
    name = os.ttyname(slave)
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1),
               (os.POSIX_SPAWN_DUP2, 0, 2)]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
    finally:
        os.chdir(old)
    return pid, start


def read_status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def cpu_and_wait_seconds(pid):
    """CPU time used and time spent waiting for a CPU, so far."""
    with open(f"/proc/{pid}/schedstat") as f:
        fields = f.read().split()
    return int(fields[0]) / 1e9, int(fields[1]) / 1e9


def count_libraries(pid):
    paths = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            parts = line.split(None, 5)
            if len(parts) == 6 and re.search(r"\.so(\.|$)", parts[5].strip()):
                paths.add(parts[5].strip())
    return len(paths)


def kb(value):
    return int(value.split()[0])


def drain(master, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.02)
        if not ready:
            return
        try:
            if not os.read(master, 65536):
                return
        except OSError:
            return


def reap(pid):
    """Ends the program (SIGTERM, then SIGKILL after a bounded wait)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    end = time.monotonic() + EXIT_LIMIT
    while time.monotonic() < end:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return
        time.sleep(0.005)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def first_frame(argv, env, cwd, marker):
    """One start in a fresh pty: (seconds to the full frame, VmHWM in kB,
    libraries mapped, CPU seconds used by then, the frame's seconds less the
    time spent waiting for a CPU)."""
    master, slave = open_pty()
    pid = None
    try:
        pid, start = spawn_in_pty(argv, env, cwd, master, slave)
        # Only the program holds the terminal now: its end shows as EOF.
        os.close(slave)
        slave = None
        seen = bytearray()
        found = False
        last = None
        deadline = start + FRAME_LIMIT
        while True:
            now = time.perf_counter()
            if now > deadline:
                raise RuntimeError(f"{argv[0]}: no full menu within {FRAME_LIMIT} s; "
                                   f"last output: {plain(bytes(seen))[-200:]!r}")
            wait = QUIET if found else min(0.5, deadline - now)
            ready, _, _ = select.select([master], [], [], wait)
            if not ready:
                if found:
                    break
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                raise RuntimeError(f"{argv[0]}: ended before its menu; "
                                   f"last output: {plain(bytes(seen))[-200:]!r}")
            last = time.perf_counter()
            seen += chunk
            if not found and marker in plain(bytes(seen)):
                found = True
        status = read_status(pid)
        libraries = count_libraries(pid)
        cpu, waited = cpu_and_wait_seconds(pid)
        reap(pid)
        pid = None
        drain(master, 0.2)
        return last - start, kb(status["VmHWM"]), libraries, cpu, last - start - waited
    finally:
        if pid is not None:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(master)
        if slave is not None:
            os.close(slave)


def cpu_of(argv, cwd, env):
    """Whole-process CPU seconds of one run with no terminal, output discarded."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
    finally:
        os.chdir(old)
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f"{' '.join(argv)}: failed ({status:#x})")
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the shell's executable")
    parser.add_argument("--data", required=True, help="directory with the sample files")
    parser.add_argument("--dialog", default="/usr/bin/dialog")
    parser.add_argument("--rounds", type=int, default=101, help="starts of each program")
    parser.add_argument("--cpu-rounds", type=int, default=200, help="/VER runs of each")
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--lang", default="C.UTF-8", help="LANG for both ('' for none)")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    data = os.path.abspath(args.data)
    env = base_env(args)
    shell = ([program], data, plain(b"Press number to select"))
    dialog = ([args.dialog] + DIALOG_MENU, "/", plain(b"leave for the end screen"))

    for argv, cwd, marker in (shell, dialog):  # warm the page cache
        first_frame(argv, env, cwd, marker)

    results = {"shell": [], "dialog": []}
    for i in range(args.rounds):
        order = [("shell", shell), ("dialog", dialog)]
        if i % 2:
            order.reverse()
        for name, (argv, cwd, marker) in order:
            results[name].append(first_frame(argv, env, cwd, marker))

    cpu = {"shell": [], "dialog": []}
    version = {"shell": ([program, "/VER"], data), "dialog": ([args.dialog, "--print-version"], "/")}
    for i in range(args.cpu_rounds):
        names = ["shell", "dialog"] if i % 2 == 0 else ["dialog", "shell"]
        for name in names:
            cpu[name].append(cpu_of(*version[name], env))

    def med(name, index):
        return statistics.median(r[index] for r in results[name])

    print(f"{os.path.basename(program)} against dialog, {COLS}x{ROWS} pty, TERM={args.term}, "
          f"LANG={args.lang or '(none)'}; {args.rounds} starts and {args.cpu_rounds} /VER runs of each")
    print(f"{'medians':24}{'shell':>12}{'dialog':>12}{'ratio':>9}")
    rows = (("first full menu", 0), ("  less waits for a CPU", 4), ("CPU used by the menu", 3))
    for label, index in rows:
        shell_value, dialog_value = med("shell", index), med("dialog", index)
        print(f"{label:24}{shell_value * 1000:>9.2f} ms{dialog_value * 1000:>9.2f} ms"
              f"{shell_value / dialog_value:>8.2f}x")
    rss_s, rss_d = med("shell", 1), med("dialog", 1)
    print(f"{'peak RSS at the menu':24}{rss_s / 1024:>9.2f} MB{rss_d / 1024:>9.2f} MB{rss_s / rss_d:>8.2f}x")
    print(f"{'libraries mapped':24}{med('shell', 2):>12g}{med('dialog', 2):>12g}")
    cpu_s, cpu_d = statistics.median(cpu["shell"]), statistics.median(cpu["dialog"])
    print(f"{'/VER CPU (user+sys)':24}{cpu_s * 1000:>9.2f} ms{cpu_d * 1000:>9.2f} ms"
          f"{cpu_s / cpu_d:>8.2f}x")
    load, cores = os.getloadavg()[0], os.cpu_count() or 1
    if load > cores:
        print(f"note: the machine was busy (load {load:.1f} on {cores} cores): the first full "
              f"menu includes waits for a CPU; compare the figures below it")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as error:
        print(f"startup: {error}", file=sys.stderr)
        sys.exit(1)
