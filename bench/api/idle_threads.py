#!/usr/bin/env python3
"""Per-thread wake-ups and system calls of the idle 20 x 50 client.

Starts a private Xvfb, a D-Bus session, the reference service with the generated 20 teams x 50
members seed and bench_idleclient signed in as "bench"; after the settling time it traces the
client with `strace -f -tt` for the window and reads each thread's context switches. Prints, per
thread name, switches and system calls per second and the most frequent calls.

    bench/api/idle_threads.py [--seconds 60] [--settle 30] [--build-dir build] [--keep DIR]
"""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import idle_side_by_side as side  # noqa: E402
from idle_trace import thread_names  # noqa: E402


def run(args, tmp, processes):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "QT_"))}
    env["HOME"] = os.path.join(tmp, "home")
    os.makedirs(env["HOME"])
    side.start_session(processes, env, "1920x1080x24")
    port, xmpp_port = side.free_port(), side.free_port()
    data = os.path.join(tmp, "service")
    service = processes.start("service", [
        os.path.join(args.build_dir, "service", "kestrelworkshop-service"), "--data", data,
        "--port", str(port), "--xmpp-port", str(xmpp_port), "--generated-seed", "20x50"],
        env=env, stdout=open(data + ".log", "w"), stderr=subprocess.STDOUT)
    side.wait_for("service", lambda: side.port_open(port) and side.port_open(xmpp_port), 60,
                  service)
    client = side.start_client(processes, args, tmp, "client", env, port, xmpp_port,
                               os.path.join(data, "tls", "ca.pem"), "bench")
    side.await_ready("client", client, 120)
    time.sleep(args.settle)

    # Switches first, untraced (tracing stops the threads at every call); then the calls.
    pid = client.pid
    names = thread_names(pid)
    before = side.thread_switches(pid)
    switches = dict(before)
    start = time.monotonic()
    while time.monotonic() - start < args.seconds:
        time.sleep(0.5)
        names.update(thread_names(pid))
        switches.update(side.thread_switches(pid))
    seconds = time.monotonic() - start
    out = os.path.join(tmp, "strace.txt")
    tracer = processes.start("strace", ["strace", "-f", "-q", "-tt", "-yy", "-p", str(pid),
                                        "-o", out],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    while time.monotonic() - start < args.seconds:
        time.sleep(0.5)
        names.update(thread_names(pid))
    traced = time.monotonic() - start
    processes.stop(tracer)

    calls = collections.defaultdict(collections.Counter)
    kinds = collections.defaultdict(collections.Counter)  # call and what its file is
    target = re.compile(r"^\d+\s+\S+\s+([a-z_0-9]+)\(\d+<([^:>]+)")
    # A call that another thread's interrupted shows twice: counted at its start.
    line = re.compile(r"^(\d+)\s+\S+\s+([a-z_0-9]+)\(")
    with open(out, errors="replace") as f:
        for text in f:
            m = line.match(text)
            if not m:
                continue
            calls[m.group(1)][m.group(2)] += 1
            t = target.match(text)
            if t:
                kinds[m.group(1)][t.group(1) + " " + t.group(2)] += 1

    by_name = collections.defaultdict(lambda: [0, collections.Counter(), 0, collections.Counter()])
    for tid in set(switches) | set(calls):
        name = names.get(tid, "?")
        entry = by_name[name]
        entry[0] += switches.get(tid, 0) - before.get(tid, 0)
        entry[1].update(calls.get(tid, {}))
        entry[2] += 1
        entry[3].update(kinds.get(tid, {}))
    print(f"{seconds:.0f} s untraced, then {traced:.0f} s traced, per second; "
          f"machine load {os.getloadavg()[0]:.1f}")
    print("| thread (count) | wake-ups/s | system calls/s | most frequent (per s) | on |")
    print("|---|---|---|---|---|")
    total_w = total_c = 0
    for name, (w, c, n, k) in sorted(by_name.items(), key=lambda kv: -sum(kv[1][1].values())):
        count = sum(c.values())
        total_w += w
        total_c += count
        top = ", ".join(f"{key} {v / traced:.1f}" for key, v in c.most_common(5))
        on = ", ".join(f"{key} {v / traced:.1f}" for key, v in k.most_common(4))
        print(f"| {name} ({n}) | {w / seconds:.1f} | {count / traced:.1f} | {top} | {on} |")
    print(f"| all | {total_w / seconds:.1f} | {total_c / traced:.1f} | | |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=30)
    parser.add_argument("--build-dir", default=os.environ.get("KW_BUILD_DIR", "build"))
    parser.add_argument("--keep", metavar="DIR")
    args = parser.parse_args()
    processes = side.Processes()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    tmp = tempfile.mkdtemp(prefix="kw-threads-", dir=args.keep)
    try:
        run(args, tmp, processes)
    except side.SetupError as e:
        print(f"idle_threads: {e}", file=sys.stderr)
        return 2
    finally:
        processes.stop_all()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
