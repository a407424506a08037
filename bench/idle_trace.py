#!/usr/bin/env python3
"""Where the idle client's wake-ups and system calls come from, per thread and per call.

Starts a private Xvfb, a private D-Bus session, the reference service (the demo seed, or the
generated 20 teams x 50 members seed with --seed 20x50) and the client signed in and tracking
with no input (bench_idleclient), lets it settle, then measures two windows one after the other:

1. untraced: CPU time of the client (perf stat task-clock when perf works, else /proc ticks)
   and the context switches of each thread (voluntary + involuntary) from /proc;
2. traced: strace -f -tt over the same length, counted per thread and per system call;
3. with --profile: perf record (DWARF call graphs, 4 kHz) over the same length, kept as
   perf.data in the kept folder (read it with perf report -i ... --no-children).

Prints both as markdown tables, per thread name. strace stops the threads for every call, so
take the wake-ups and the CPU from the first window only.

    bench/idle_trace.py [--seed demo|20x50] [--seconds 60] [--settle 30] [--build-dir build]
                        [--keep DIR] [--profile] [--trace-only]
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_side_by_side as side  # noqa: E402


def thread_names(pid):
    names = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names[task] = f.read().strip()
        except OSError:
            pass
    return names


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    after_comm = stat[stat.rindex(")") + 2:].split()
    return (int(after_comm[11]) + int(after_comm[12])) / side.CLK_TCK


def thread_switches(pid):
    """(voluntary, involuntary) context switches of each thread, by thread id."""
    switches = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            status = side.read_status(f"{pid}/task/{task}")
        except OSError:
            continue  # the thread ended
        switches[task] = (int(status["voluntary_ctxt_switches"]),
                          int(status["nonvoluntary_ctxt_switches"]))
    return switches


def untraced_window(processes, pid, seconds, tmp):
    names = thread_names(pid)
    before = thread_switches(pid)
    latest = dict(before)
    ticks_before = cpu_seconds(pid)
    task_clock = None
    perf = None
    out = os.path.join(tmp, "task-clock.txt")
    if shutil.which("perf"):
        perf = processes.start("perf stat", ["perf", "stat", "-x,", "-e", "task-clock", "-p",
                                             str(pid), "-o", out, "--", "sleep", str(seconds)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.5)
        latest.update(thread_switches(pid))
        names.update(thread_names(pid))
    elapsed = time.monotonic() - start
    ticks = cpu_seconds(pid) - ticks_before
    if perf is not None:
        try:
            perf.wait(30)
        except subprocess.TimeoutExpired:
            pass
        processes.stop(perf)
        try:
            m = re.search(r"^([\d.]+),msec,task-clock", open(out).read(), re.M)
            task_clock = float(m.group(1)) / 1000.0 if m else None
        except OSError:
            pass
    per_thread = {}  # name -> [voluntary, involuntary]
    for tid, (voluntary, involuntary) in latest.items():
        v0, i0 = before.get(tid, (0, 0))
        counts = per_thread.setdefault(names.get(tid, tid), [0, 0])
        counts[0] += voluntary - v0
        counts[1] += involuntary - i0
    return elapsed, ticks, task_clock, per_thread


CALL = re.compile(r"^(\d+)\s+\d\d:\d\d:\d\d\.\d+\s+(?:<\.\.\. )?([a-z_0-9]+)")


def traced_window(processes, pid, seconds, tmp):
    names = thread_names(pid)
    out = os.path.join(tmp, "strace.txt")
    tracer = processes.start("strace", ["strace", "-f", "-tt", "-q", "-p", str(pid), "-o", out],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.5)
        names.update(thread_names(pid))
    processes.stop(tracer)
    calls = collections.Counter()  # (thread name, call) -> count
    with open(out) as f:
        for line in f:
            if "resumed>" in line:
                continue  # the second half of a call already counted
            m = CALL.match(line)
            if m:
                calls[(names.get(m.group(1), m.group(1)), m.group(2))] += 1
    return calls, out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", choices=("demo", "20x50"), default="demo")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=30)
    parser.add_argument("--trace-seconds", type=float,
                        help="length of the traced window (default: --seconds; 0: none)")
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--build-dir", default=os.environ.get("KW_BUILD_DIR", "build"))
    parser.add_argument("--keep", metavar="DIR", help="keep profiles, logs and the trace")
    parser.add_argument("--profile", action="store_true",
                        help="perf record a third window (needs --keep)")
    parser.add_argument("--trace-only", action="store_true",
                        help="no untraced window: the trace starts once settled (so that a "
                             "window from 30 s holds the first capture)")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(os.path.join(side.SOURCE_DIR, args.build_dir))
    if args.profile and not args.keep:
        parser.error("--profile needs --keep (the profile is kept there)")
    if args.trace_only and (args.trace_seconds is not None and args.trace_seconds <= 0):
        parser.error("--trace-only needs a traced window")
    if args.trace_seconds is None:
        args.trace_seconds = args.seconds
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="kw-idle-trace-", dir=args.keep)
    processes = side.Processes()

    def interrupted(signum, _frame):
        raise KeyboardInterrupt(signum)

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, interrupted)
    try:
        pid, seconds, ticks, task_clock, switches, calls, trace = run(args, tmp, processes)
    except side.SetupError as e:
        print(f"idle_trace: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        return 130
    finally:
        processes.stop_all()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)

    if not args.trace_only:
        print(f"client {args.seed}, untraced window {seconds:.0f} s: CPU {ticks:.2f} s (ticks)"
              + (f", task-clock {task_clock:.3f} s" if task_clock is not None else "")
              + f" = {100.0 * (task_clock if task_clock is not None else ticks) / seconds:.3f} "
              f"% of a core; wake-ups {sum(map(sum, switches.values())) / seconds:.2f}/s")
        print()
        print("| thread | voluntary switches | involuntary | wake-ups per second |")
        print("|---|---|---|---|")
        for name, (voluntary, involuntary) in sorted(switches.items(),
                                                     key=lambda kv: -sum(kv[1])):
            if voluntary + involuntary > 0:
                print(f"| {name} | {voluntary} | {involuntary} | "
                      f"{(voluntary + involuntary) / seconds:.2f} |")
        print()
    if args.trace_seconds <= 0:
        return 0
    total = sum(calls.values())
    print(f"traced window {args.trace_seconds:.0f} s: {total} system calls "
          f"({total / args.trace_seconds:.1f}/s)" + (f", trace in {trace}" if args.keep else ""))
    print()
    print("| thread | call | count | per second |")
    print("|---|---|---|---|")
    for (name, call), n in sorted(calls.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"| {name} | {call} | {n} | {n / args.trace_seconds:.2f} |")
    return 0


def start_tracking_client(args, tmp, processes):
    """A private X server and bus, the reference service of args.seed and the client on it,
    signed in and tracking; returns the client's process."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "QT_"))}
    env["HOME"] = os.path.join(tmp, "home")
    os.makedirs(env["HOME"])
    side.start_session(processes, env, args.screen)
    port, xmpp_port = side.free_port(), side.free_port()
    data = os.path.join(tmp, "service")
    extra = ["--generated-seed", "20x50"] if args.seed == "20x50" else []
    service = processes.start("service", [os.path.join(args.build_dir, "service",
                                                       "kestrelworkshop-service"),
                                          "--data", data, "--port", str(port), "--xmpp-port",
                                          str(xmpp_port)] + extra, env=env,
                              stdout=open(data + ".log", "w"), stderr=subprocess.STDOUT)
    side.wait_for("service", lambda: side.port_open(port) and side.port_open(xmpp_port), 60,
                  service)
    login = "bench" if args.seed == "20x50" else "dana"
    client = side.start_client(processes, args, tmp, "client", env, port, xmpp_port,
                               os.path.join(data, "tls", "ca.pem"), login)
    side.await_ready("client", client, 120)
    return client


def run(args, tmp, processes):
    client = start_tracking_client(args, tmp, processes)
    time.sleep(args.settle)
    if args.trace_only:
        seconds, ticks, task_clock, switches = args.seconds, 0.0, None, {}
    else:
        seconds, ticks, task_clock, switches = untraced_window(processes, client.pid,
                                                               args.seconds, tmp)
    calls, trace = traced_window(processes, client.pid, args.trace_seconds, tmp) \
        if args.trace_seconds > 0 else (collections.Counter(), None)
    if args.profile:
        recorder = processes.start("perf record", [
            "perf", "record", "-q", "-F", "4000", "--call-graph", "dwarf,16384", "-p",
            str(client.pid), "-o", os.path.join(tmp, "perf.data"), "--", "sleep",
            str(args.seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        recorder.wait()
    if client.poll() is not None:
        raise side.SetupError(f"the client ended with status {client.returncode}")
    return client.pid, seconds, ticks, task_clock, switches, calls, trace


if __name__ == "__main__":
    sys.exit(main())
