#!/usr/bin/env python3
"""The idle client side by side with workrave.

In each run: a private Xvfb, a private D-Bus session, two reference services (the demo seed and
a generated 20 teams x 50 members seed), the client signed in and tracking with no input on
each (bench_idleclient, "dana" and "bench"), and workrave. Over one window it measures, for
each of them: CPU % of one core, wake-ups (context switches of all threads) per second, system
calls per second, VmRSS (and how much of it is written or clean pages) and VmHWM; for the
clients also how much their log folders grew, the API log growth extrapolated to an hour, and
the most writes one log file took in one second.

Prints min/median/max of the runs in a markdown table with the goals, and exits 1 when a goal
is missed (0 with --report-only), 2 when the setup fails. Every process it starts is stopped,
also on Ctrl+C.

    bench/idle_side_by_side.py [--seconds 120] [--runs 3] [--settle 30] [--report-only]
                               [--screen 1920x1080x24] [--build-dir build] [--keep DIR]
                               [--mappings DIR]

With --mappings, each client's resident memory by mapping (bench/rss_by_mapping.py's table) at
the end of each window goes to DIR/run-N-NAME.txt.
"""

import argparse
import os
import shlex
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import rss_by_mapping

CLK_TCK = os.sysconf("SC_CLK_TCK")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOG_SIZE_LIMIT_MB = 20  # the client's default log size limit ("/logging/TotalLogSize")


class SetupError(Exception):
    pass


class Processes:
    """Children started in their own process groups, stopped in reverse order."""

    def __init__(self):
        self.children = []

    def start(self, name, argv, **kwargs):
        try:
            p = subprocess.Popen(argv, start_new_session=True, **kwargs)
        except OSError as e:
            raise SetupError(f"cannot start {name} ({argv[0]}): {e}")
        self.children.append((name, p))
        return p

    def stop(self, p, timeout=10):
        """SIGTERM to the child's group, SIGKILL after the timeout; returns its status."""
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        try:  # helpers left in the group (e.g. a bus started for workrave)
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if p.poll() is None:
            p.wait()
        return p.returncode

    def stop_all(self):
        # a second Ctrl+C must not cut the clean-up short
        handlers = {sig: signal.signal(sig, signal.SIG_IGN) for sig in (signal.SIGINT,
                                                                       signal.SIGTERM)}
        try:
            while self.children:
                _, p = self.children.pop()
                self.stop(p, timeout=5)
        finally:
            for sig, handler in handlers.items():
                signal.signal(sig, handler)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, timeout, proc=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc is not None and proc.poll() is not None:
            raise SetupError(f"{what}: the process ended with status {proc.returncode}")
        result = check()
        if result:
            return result
        time.sleep(0.1)
    raise SetupError(f"{what}: nothing after {timeout} s")


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def read_status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def thread_switches(pid):
    """Context switches of each thread of a process, by thread id."""
    switches = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            status = read_status(f"{pid}/task/{task}")
        except OSError:
            continue  # the thread ended
        switches[task] = (int(status["voluntary_ctxt_switches"])
                          + int(status["nonvoluntary_ctxt_switches"]))
    return switches


def sample(pid):
    """CPU ticks, context switches by thread, VmRSS and VmHWM (kB) of a process."""
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    after_comm = stat[stat.rindex(")") + 2:].split()
    ticks = int(after_comm[11]) + int(after_comm[12])  # utime, stime
    switches = thread_switches(pid)
    status = read_status(pid)
    kb = lambda key: int(status[key].split()[0])
    # What the resident pages are: written ones (heap, stacks, pixels) cost the machine, clean
    # ones (libraries, fonts, mapped files) are shared or dropped when memory runs short.
    rollup = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, value = line.partition(":")
            if value.strip().endswith("kB"):
                rollup[key] = int(value.split()[0])
    return {"ticks": ticks, "switches": switches, "rss": kb("VmRSS"), "hwm": kb("VmHWM"),
            "dirty": rollup.get("Private_Dirty", 0) + rollup.get("Shared_Dirty", 0),
            "clean": rollup.get("Private_Clean", 0) + rollup.get("Shared_Clean", 0)}


def folder_sizes(folder):
    sizes = {}
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                sizes[os.path.join(root, name)] = os.stat(os.path.join(root, name)).st_size
            except OSError:
                pass
    return sizes


class SyscallCounter:
    """System calls of a process over the window: perf's syscall tracepoint (all threads, little
    overhead), or strace -c -f when perf cannot be used here."""

    def __init__(self, processes, pid, seconds, out, use_perf):
        self.out = out
        self.use_perf = use_perf
        self.processes = processes
        if use_perf:
            argv = ["perf", "stat", "-x,", "-e", "raw_syscalls:sys_enter", "-p", str(pid),
                    "-o", out, "--", "sleep", str(seconds)]
        else:
            argv = ["strace", "-c", "-f", "-q", "-p", str(pid), "-o", out]
        self.proc = processes.start("system call counter", argv, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

    def finish(self):
        if self.use_perf:
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                pass
        self.processes.stop(self.proc, timeout=10)
        try:
            text = open(self.out).read()
        except OSError:
            return None
        if self.use_perf:  # "<not counted>" when the process made no call at all
            m = re.search(r"^(\d+|<not counted>),[^,]*,raw_syscalls:sys_enter", text, re.M)
            if m and not m.group(1).isdigit():
                return 0
        else:
            m = re.search(r"^[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?total$", text, re.M)
        return int(m.group(1)) if m else None


def perf_works(processes, tmp):
    if not shutil.which("perf"):
        return False
    probe = processes.start("probe", ["sleep", "5"])
    out = os.path.join(tmp, "perf-probe.txt")
    counter = SyscallCounter(processes, probe.pid, 1, out, True)
    count = counter.finish()
    processes.stop(probe)
    return count is not None


class Subject:
    def __init__(self, name, proc, log_folder=None):
        self.name = name
        self.proc = proc
        self.log_folder = log_folder


def start_client(processes, args, tmp, name, env, port, xmpp_port, ca, login):
    profile = os.path.join(tmp, name)
    client_env = dict(env)
    client_env.update({
        "HOME": profile,
        "XDG_CONFIG_HOME": os.path.join(profile, "config"),
        "XDG_DATA_HOME": os.path.join(profile, "data"),
        "XDG_CACHE_HOME": os.path.join(profile, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(profile, "runtime"),
    })
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(client_env[key], mode=0o700, exist_ok=True)
    program = os.path.join(args.build_dir, "bench", "core", "bench_idleclient")
    # KW_BENCH_CLIENT_PREFIX runs the client under a tool, e.g. "valgrind --tool=callgrind"
    prefix = shlex.split(os.environ.get("KW_BENCH_CLIENT_PREFIX", ""))
    proc = processes.start(name, prefix + [program, "--api-url", f"https://127.0.0.1:{port}",
                                  "--chat-port", str(xmpp_port), "--ca", ca, "--login", login,
                                  "--password", login + "-pass"],
                           env=client_env, stdout=subprocess.PIPE,
                           stderr=open(os.path.join(tmp, name + ".err"), "w"))
    return proc


def await_ready(name, proc, timeout):
    """Reads the client's "log folder:" and "ready" lines."""
    os.set_blocking(proc.stdout.fileno(), False)
    buffered = ""
    log_folder = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise SetupError(f"{name}: the client ended with status {proc.returncode} before "
                             "it was signed in and tracking")
        chunk = proc.stdout.read()
        if chunk:
            buffered += chunk.decode(errors="replace")
        for line in buffered.splitlines():
            if line.startswith("log folder: "):
                log_folder = line[len("log folder: "):]
            if line == "ready" and log_folder:
                return log_folder
        time.sleep(0.1)
    raise SetupError(f"{name}: not signed in and tracking after {timeout} s")


def start_session(processes, env, screen):
    """A private Xvfb and D-Bus session bus; sets DISPLAY and DBUS_SESSION_BUS_ADDRESS in env."""
    # private X server; it tells its display number on a pipe
    read_fd, write_fd = os.pipe()
    xvfb = processes.start("Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp",
                                    "+extension", "XInputExtension", "+extension",
                                    "MIT-SCREEN-SAVER", "-screen", "0", screen],
                           pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    os.close(write_fd)
    os.set_blocking(read_fd, False)
    display = [b""]

    def display_number():
        try:
            display[0] += os.read(read_fd, 64)
        except BlockingIOError:
            pass
        return display[0].endswith(b"\n") and display[0].strip()

    wait_for("Xvfb", display_number, 20, xvfb)
    os.close(read_fd)
    env["DISPLAY"] = ":" + display[0].strip().decode()

    bus = processes.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, env=env, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = wait_for("dbus-daemon", bus.stdout.readline, 20,
                                               bus).strip()


def one_run(args, number, processes, use_perf):
    tmp = tempfile.mkdtemp(prefix=f"kw-idle-{number}-", dir=args.keep)
    try:
        return measure(args, number, tmp, processes, use_perf)
    finally:
        processes.stop_all()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


def measure(args, number, tmp, processes, use_perf):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "QT_"))}
    env["HOME"] = os.path.join(tmp, "home")
    os.makedirs(env["HOME"])

    start_session(processes, env, args.screen)

    service_program = os.path.join(args.build_dir, "service", "kestrelworkshop-service")
    services = {}
    for name, extra in (("demo", []), ("20x50", ["--generated-seed", "20x50"])):
        port, xmpp_port = free_port(), free_port()
        data = os.path.join(tmp, "service-" + name)
        proc = processes.start("service " + name,
                               [service_program, "--data", data, "--port", str(port),
                                "--xmpp-port", str(xmpp_port)] + extra, env=env,
                               stdout=open(data + ".log", "w"), stderr=subprocess.STDOUT)
        wait_for("service " + name, lambda: port_open(port) and port_open(xmpp_port), 60, proc)
        services[name] = (port, xmpp_port, os.path.join(data, "tls", "ca.pem"))

    clients = []
    for name, login in (("client demo", "dana"), ("client 20x50", "bench")):
        port, xmpp_port, ca = services[name.split()[1]]
        proc = start_client(processes, args, tmp, name.replace(" ", "-"), env, port,
                            xmpp_port, ca, login)
        clients.append((name, proc))

    workrave_env = dict(env)
    workrave_env["HOME"] = os.path.join(tmp, "workrave-home")
    os.makedirs(workrave_env["HOME"])
    workrave = processes.start("workrave", ["workrave"], env=workrave_env,
                               stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(tmp, "workrave.err"), "w"))

    subjects = []
    for name, proc in clients:
        subjects.append(Subject(name, proc, await_ready(name, proc, 120)))
    subjects.append(Subject("workrave", workrave))

    time.sleep(args.settle)
    for s in subjects:
        if s.proc.poll() is not None:
            raise SetupError(f"{s.name} ended with status {s.proc.returncode} while settling")

    # the window
    before = {s.name: sample(s.proc.pid) for s in subjects}
    counters = {s.name: SyscallCounter(processes, s.proc.pid, args.seconds,
                                       os.path.join(tmp, s.name.replace(" ", "-") + ".sys"),
                                       use_perf) for s in subjects}
    logs_before = {s.name: folder_sizes(s.log_folder) for s in subjects if s.log_folder}
    start = time.monotonic()
    changes = {}  # (subject, file, whole second) -> size changes seen
    last = dict(logs_before)
    # Each thread's latest count: a thread that ends inside the window keeps what it had.
    threads = {s.name: dict(before[s.name]["switches"]) for s in subjects}
    threads_read = start
    while time.monotonic() - start < args.seconds:
        time.sleep(0.05)
        if time.monotonic() - threads_read >= 0.5:
            threads_read = time.monotonic()
            for s in subjects:
                threads[s.name].update(thread_switches(s.proc.pid))
        second = int(time.monotonic() - start)
        for s in subjects:
            if not s.log_folder:
                continue
            now = folder_sizes(s.log_folder)
            for path, size in now.items():
                if size != last[s.name].get(path):
                    key = (s.name, path, second)
                    changes[key] = changes.get(key, 0) + 1
            last[s.name] = now
    seconds = time.monotonic() - start
    after = {}
    for s in subjects:
        if s.proc.poll() is not None:
            raise SetupError(f"{s.name} ended with status {s.proc.returncode} while measured")
        after[s.name] = sample(s.proc.pid)
        if args.mappings and s.log_folder:
            path = os.path.join(args.mappings, f"run-{number}-{s.name.replace(' ', '-')}.txt")
            with open(path, "w") as out:
                rss_by_mapping.write_table(rss_by_mapping.read(s.proc.pid), out, 60, 16)
    syscalls = {name: c.finish() for name, c in counters.items()}
    logs_after = {s.name: folder_sizes(s.log_folder) for s in subjects if s.log_folder}

    figures = {}
    for s in subjects:
        b, a = before[s.name], after[s.name]
        f = {
            "cpu": 100.0 * (a["ticks"] - b["ticks"]) / CLK_TCK / seconds,
            "wakeups": sum(n - b["switches"].get(tid, 0)
                           for tid, n in {**threads[s.name], **a["switches"]}.items()) / seconds,
            "syscalls": None if syscalls[s.name] is None else syscalls[s.name] / seconds,
            "rss": a["rss"] / 1024.0,
            "hwm": a["hwm"] / 1024.0,
            "dirty": a["dirty"] / 1024.0,
            "clean": a["clean"] / 1024.0,
        }
        if s.log_folder:
            grown = sum(logs_after[s.name].values()) - sum(logs_before[s.name].values())
            api = [p for p in logs_after[s.name] if os.path.basename(p) == "restApiLog.log"]
            api_grown = sum(logs_after[s.name][p] - logs_before[s.name].get(p, 0) for p in api)
            f["logs"] = grown / 1024.0
            f["apilog"] = api_grown / seconds * 3600 / (1024.0 * 1024.0)
            f["writes"] = max([n for (who, _, _), n in changes.items() if who == s.name],
                              default=0)
        figures[s.name] = f

    # a clean stop of the clients: exit status 0
    for s in subjects:
        if s.log_folder:
            status = processes.stop(s.proc, timeout=20)
            if status != 0:
                print(f"idle_side_by_side: {s.name} exited with status {status} when stopped",
                      file=sys.stderr)
                figures[s.name]["exit"] = status
    return figures


FIGURES = [
    ("cpu", "CPU, % of one core", "{:.3f}"),
    ("wakeups", "wake-ups per second", "{:.1f}"),
    ("syscalls", "system calls per second", "{:.0f}"),
    ("rss", "VmRSS, MB", "{:.1f}"),
    ("hwm", "VmHWM, MB", "{:.1f}"),
    ("dirty", "of VmRSS written (heap, stacks, pixels), MB", "{:.1f}"),
    ("clean", "of VmRSS clean (libraries, fonts, files), MB", "{:.1f}"),
    ("logs", "log folder growth, KB", "{:.1f}"),
    ("apilog", "API log growth, MB per hour", "{:.2f}"),
    ("writes", "most writes to one log file in one second", "{:.0f}"),
]


def goals(medians):
    """(subject, figure) -> (goal text, met or None when not checked)."""
    g = {}
    workrave = medians.get(("workrave", "wakeups"))

    def check(subject, figure, text, ok):
        value = medians.get((subject, figure))
        g[(subject, figure)] = (text, None if value is None else ok(value))

    check("client demo", "cpu", "≤ 0.1", lambda v: v <= 0.1)
    check("client 20x50", "cpu", "≤ 0.2", lambda v: v <= 0.2)
    for subject in ("client demo", "client 20x50"):
        if workrave is not None:
            check(subject, "wakeups", f"≤ workrave ({workrave:.1f})", lambda v: v <= workrave)
        g[(subject, "apilog")] = (f"stays under the size limit ({LOG_SIZE_LIMIT_MB} MB), "
                                  "not checked", None)
    check("client 20x50", "syscalls", "≤ 100", lambda v: v <= 100)
    check("client 20x50", "rss", "≤ 60", lambda v: v <= 60)
    check("client demo", "writes", "≤ 1", lambda v: v <= 1)
    return g


def report(runs, seconds):
    subjects = list(runs[0].keys())
    medians = {}
    rows = []
    for subject in subjects:
        for key, _, _ in FIGURES:
            values = [r[subject][key] for r in runs if r[subject].get(key) is not None]
            if values:
                medians[(subject, key)] = statistics.median(values)
    g = goals(medians)
    print(f"\nIdle, signed in and tracking, no input: {len(runs)} runs of {seconds:.0f} s\n")
    print("| figure | program | min | median | max | goal | met |")
    print("|---|---|---|---|---|---|---|")
    missed = []
    for key, title, fmt in FIGURES:
        for subject in subjects:
            values = [r[subject][key] for r in runs if r[subject].get(key) is not None]
            if key in runs[0][subject] and not values:
                rows.append((title, subject, "n/a", "n/a", "n/a", "", ""))
            if not values:
                continue
            text, met = g.get((subject, key), ("", None))
            mark = "" if met is None else ("yes" if met else "**no**")
            if met is False:
                missed.append(f"{subject}: {title} {fmt.format(medians[(subject, key)])}, "
                              f"goal {text}")
            print(f"| {title} | {subject} | {fmt.format(min(values))} | "
                  f"{fmt.format(statistics.median(values))} | {fmt.format(max(values))} | "
                  f"{text} | {mark} |")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    for subject in subjects:
        bad = [r[subject]["exit"] for r in runs if "exit" in r[subject]]
        if bad:
            missed.append(f"{subject}: exit status {bad} at a clean stop")
    return missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=120, help="measuring window (120)")
    parser.add_argument("--runs", type=int, default=3, help="runs (3)")
    parser.add_argument("--settle", type=float, default=30,
                        help="seconds between sign-in and the window (30)")
    parser.add_argument("--screen", default="1920x1080x24", help="Xvfb screen (1920x1080x24)")
    parser.add_argument("--build-dir", default=os.environ.get("KW_BUILD_DIR", "build"))
    parser.add_argument("--report-only", action="store_true",
                        help="exit 0 even when a goal is missed")
    parser.add_argument("--keep", metavar="DIR",
                        help="keep each run's profiles, logs and service data under DIR")
    parser.add_argument("--mappings", metavar="DIR",
                        help="write each client's resident memory by mapping under DIR")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(os.path.join(SOURCE_DIR, args.build_dir))
    if args.keep:
        args.keep = os.path.abspath(args.keep)
        os.makedirs(args.keep, exist_ok=True)
    if args.mappings:
        args.mappings = os.path.abspath(args.mappings)
        os.makedirs(args.mappings, exist_ok=True)

    processes = Processes()

    def interrupted(signum, _frame):
        raise KeyboardInterrupt(signum)

    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    try:
        for program in ("Xvfb", "dbus-daemon", "workrave"):
            if not shutil.which(program):
                raise SetupError(f"{program} is missing (scripts/install-deps.sh installs it)")
        for program in ("service/kestrelworkshop-service", "bench/core/bench_idleclient"):
            if not os.access(os.path.join(args.build_dir, program), os.X_OK):
                raise SetupError(f"{program} is not built in {args.build_dir}")
        probe_dir = tempfile.mkdtemp(prefix="kw-idle-probe-")
        try:
            use_perf = perf_works(processes, probe_dir)
        finally:
            shutil.rmtree(probe_dir, ignore_errors=True)
        if not use_perf and not shutil.which("strace"):
            raise SetupError("neither perf nor strace can count system calls here")
        if not use_perf:
            print("idle_side_by_side: perf cannot count system calls here; strace does, and "
                  "its stops add to every other figure", file=sys.stderr)
        runs = []
        for n in range(1, args.runs + 1):
            print(f"run {n} of {args.runs} ...", file=sys.stderr, flush=True)
            runs.append(one_run(args, n, processes, use_perf))
    except SetupError as e:
        processes.stop_all()
        print(f"idle_side_by_side: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        processes.stop_all()
        print("idle_side_by_side: interrupted; everything it started is stopped",
              file=sys.stderr)
        return 130
    finally:
        processes.stop_all()
    missed = report(runs, args.seconds)
    for line in missed:
        print(f"goal missed: {line}", file=sys.stderr)
    return 1 if missed and not args.report_only else 0


if __name__ == "__main__":
    sys.exit(main())
