#!/usr/bin/env python3
"""Misbehaving print servers for the print end-to-end tests.

  print_peer.py silent PORTFILE
      Listens on 127.0.0.1 (port written to PORTFILE), accepts every
      connection and never answers: a server that has stopped responding.
  print_peer.py stop-at LISTEN TARGET PID WORD [before]
      Relays connections from the Unix socket LISTEN to the scheduler's
      socket TARGET.  When the client's bytes contain WORD, they are passed
      on and the scheduler (PID) is stopped with SIGSTOP: a scheduler that
      stops answering part way through a job.  With "before", it is
      stopped before the request's body is passed on, so it cannot have
      answered it, but only once it has answered the request's header
      ("100 Continue").  The relay goes on passing bytes to it, as the
      kernel would.
  print_peer.py slow-reader FIFO OUT STOPFILE
      A printer that takes its time: reads the named pipe FIFO through a
      4 KB pipe, 256 bytes every 50 ms, appending what it reads to OUT,
      until STOPFILE exists and the pipe is empty.  OUT exists once the
      pipe is open.
  print_peer.py stalled FIFO READYFILE
      A printer that has stopped taking bytes: holds FIFO open through a
      4 KB pipe and never reads.  READYFILE exists once the pipe is open.

All end by themselves after 60 seconds, so a test that dies leaves nothing.
"""
import fcntl
import os
import signal
import socket
import sys
import threading
import time


def silent(portfile):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(portfile + ".tmp", portfile)
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)  # kept open, never read from or written to


def pump(src, dst, watch=None, answered=None, answers=False):
    """Passes bytes from src to dst.  The client's side watches for WORD;
    the scheduler's side (answers) sets answered at each "100 Continue"."""
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            if answers:
                if b" 100 Continue" in data:
                    answered.set()
                dst.sendall(data)
                continue
            if watch and watch["word"] in data and not watch["done"]:
                watch["done"] = True
                if watch["before"]:
                    end = data.find(b"\r\n\r\n")
                    if 0 <= end < data.find(watch["word"]):
                        answered.clear()
                        dst.sendall(data[:end + 4])
                        data = data[end + 4:]
                    answered.wait(10)
                    os.kill(watch["pid"], signal.SIGSTOP)
                dst.sendall(data)
                os.kill(watch["pid"], signal.SIGSTOP)
                continue
            if watch and b"POST " in data:
                answered.clear()
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def stop_at(listen, target, pid, word, when="after"):
    watch = {"word": word.encode(), "pid": int(pid), "done": False, "before": when == "before"}
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(listen)
    server.listen(16)
    while True:
        client, _ = server.accept()
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(target)
        answered = threading.Event()
        threading.Thread(target=pump, args=(client, upstream, watch, answered), daemon=True).start()
        threading.Thread(target=pump, args=(upstream, client, None, answered, True), daemon=True).start()


def slow_reader(fifo, out, stopfile):
    # Opened for reading and writing: the pipe never reads as ended while
    # the program opens and closes it.
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    F_SETPIPE_SZ = 1031
    fcntl.fcntl(fd, F_SETPIPE_SZ, 4096)
    with open(out, "ab", buffering=0) as f:
        while True:
            try:
                data = os.read(fd, 256)
            except BlockingIOError:
                data = b""
            if data:
                f.write(data)
            elif os.path.exists(stopfile):
                return
            time.sleep(0.05)


def stalled(fifo, readyfile):
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    F_SETPIPE_SZ = 1031
    fcntl.fcntl(fd, F_SETPIPE_SZ, 4096)
    open(readyfile, "w").close()
    while True:
        time.sleep(1)


def main():
    threading.Timer(60, lambda: os._exit(0)).start()
    if sys.argv[1] == "silent":
        silent(sys.argv[2])
    elif sys.argv[1] == "slow-reader":
        slow_reader(*sys.argv[2:5])
        os._exit(0)
    elif sys.argv[1] == "stalled":
        stalled(*sys.argv[2:4])
    elif sys.argv[1] == "stop-at":
        stop_at(*sys.argv[2:7])
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
