#!/usr/bin/env python3
"""What the idle client's first capture costs, per thread and per step.

Starts a private Xvfb (1920x1080x24 by default), a private D-Bus session, the reference service
(demo seed, or 20 teams x 50 members with --seed 20x50) and the client signed in and tracking
with no input (bench_idleclient). The first capture comes 70 s after tracking starts. Two windows
of the same length are measured: one around the capture (from --lead seconds before it) and the
one right after it, with no capture, as the baseline. For each: the client's task-clock (perf
stat) and each thread's CPU time (schedstat, ns). The difference is what the capture cost.

With --profile the capture window is also recorded (perf record, DWARF call graphs) and its
samples are put into steps by the frames on their stacks (grab, PNG encode, popup, sound,
upload, TLS, logs, ...). perf record slows the client down: take the CPU figures from a run
without --profile.

    bench/core/capture_cost.py [--seed demo|20x50] [--window 30] [--lead 5] [--runs 1]
                               [--profile] [--screen 1920x1080x24] [--build-dir build]
                               [--keep DIR]
"""

import argparse
import collections
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import idle_side_by_side as side  # noqa: E402
import idle_trace  # noqa: E402

FIRST_CAPTURE = 70.0  # seconds after tracking starts

# (step, pattern on a sample's frames); the first step whose pattern matches any frame wins.
STEPS = [
    ("grab: PNG encode", r"PngBandWriter|png_write|deflate|zlib|png_do_"),
    ("grab: preview scale", r"PreviewScaler"),
    ("grab: X read", r"LinuxDesktopCapture|XShmGetImage|XGetImage"),
    ("popup: sound", r"PopupSound|SoundModule|QPluginLoader|SoundServerAvailable|QSoundEffect"),
    ("popup: animation", r"popupWindow::AnimationEvent"),
    ("popup: moved and exposed (X events)",
     r"processGeometryChangeEvent|processExposeEvent|QXcbWindow::handle(Configure|Expose)"),
    ("popup: countdown", r"popupWindow::PopupTimeLive"),
    ("popup: show", r"popupWindow::(Show|Replace|PlaceShowAndSound|showEvent)"),
    ("popup: hide", r"popupWindow::hideEvent"),
    ("popup: shape and paint",
     r"popupWindow::(paintEvent|eventFilter|Background|resizeEvent|PaintCountdown)"),
    ("last snapshot / preview", r"LastSnapshot|PreviewWidget"),
    ("upload: body", r"MultipartBody|RestAPI::UploadScreenshot"),
    ("TLS", r"QSslSocket|SSL_|ssl3_|tls1?_|EVP_|ossl_|aesni|sha256|sha512"),
    ("logs", r"ActionLog|LogFile|ApiLogWriter|RestAPI::Log"),
    ("capture controller (other)", r"CaptureController"),
    ("painting (other)", r"QWidgetRepaintManager|QWidgetBackingStore|QXcbBackingStore|"
                         r"QWidgetPrivate::drawWidget|QPainter::"),
    ("network (other)", r"QNetworkAccess|QHttp|QAbstractSocket|QTcpSocket"),
    ("thread starts", r"QThreadPool::start|QThread::start|pthread_create"),
    ("X events", r"QXcbEventQueue|QXcbConnection::processXcbEvents|xcb_"),
    ("event loop (other)", r"g_main_context|QEventDispatcherGlib|QEventLoop|poll$|"
                           r"QCoreApplication::"),
]
STEP_PATTERNS = [(name, re.compile(pattern)) for name, pattern in STEPS]


def thread_cpu(pid):
    """CPU time in seconds and the name of each live thread, by thread id."""
    threads = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue  # the thread ended
        threads[task] = (name, ns / 1e9)
    return threads


def task_clock(out):
    try:
        m = re.search(r"^([\d.]+),msec,task-clock", open(out).read(), re.M)
    except OSError:
        return None
    return float(m.group(1)) / 1000.0 if m else None


def measure_window(processes, pid, seconds, tmp, label, record=False):
    """(task-clock s, {thread name: CPU s}) over `seconds`; threads that ended in the window
    count under "(ended threads)" from the task-clock."""
    before = thread_cpu(pid)
    out = os.path.join(tmp, f"task-clock-{label}.txt")
    argv = ["perf", "stat", "-x,", "-e", "task-clock", "-p", str(pid), "-o", out]
    if record:
        argv = ["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf,16384", "-p",
                str(pid), "-o", os.path.join(tmp, "perf.data")]
    perf = processes.start("perf", argv + ["--", "sleep", str(seconds)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = dict(before)
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.25)
        seen.update(thread_cpu(pid))  # keeps the last figure of threads that end
    after = thread_cpu(pid)
    seen.update(after)
    try:
        perf.wait(60)
    except subprocess.TimeoutExpired:
        pass
    processes.stop(perf)
    per_name = collections.Counter()
    for tid, (name, cpu) in seen.items():
        per_name[name] += cpu - before.get(tid, (name, 0.0))[1]
    total = None if record else task_clock(out)
    if total is not None:
        ended = total - sum(per_name.values())
        if ended > 0.001:
            per_name["(not seen: short-lived threads)"] += ended
    return total, per_name


def profile_steps(tmp, pid):
    """CPU samples of the recorded window by step and thread, with the steps' first and last
    sample times (seconds from the first sample)."""
    data = os.path.join(tmp, "perf.data")
    script = subprocess.run(["perf", "script", "-i", data, "-F", "tid,comm,time,ip,sym"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            errors="replace").stdout
    samples = collections.Counter()
    span = {}
    first_time = None
    total = 0
    for block in script.split("\n\n"):
        lines = [line for line in block.splitlines() if line.strip()]
        if not lines:
            continue
        header = re.match(r"^\s*(.+?)\s+(\d+)\s+([\d.]+):", lines[0])
        if not header:
            continue
        comm, when = header.group(1), float(header.group(3))
        frames = [line.split(None, 1)[1] if len(line.split(None, 1)) > 1 else ""
                  for line in lines[1:]]
        step = next((name for name, pattern in STEP_PATTERNS
                     if any(pattern.search(frame) for frame in frames)), "other")
        first_time = when if first_time is None else min(first_time, when)
        samples[(step, comm)] += 1
        lo, hi = span.get(step, (when, when))
        span[step] = (min(lo, when), max(hi, when))
        total += 1
    return samples, span, first_time, total


def run_once(args, number, processes):
    tmp = tempfile.mkdtemp(prefix=f"kw-capture-cost-{number}-", dir=args.keep)
    try:
        client = idle_trace.start_tracking_client(args, tmp, processes)
        tracking = time.monotonic()
        time.sleep(max(0.0, tracking + FIRST_CAPTURE - args.lead - time.monotonic()))
        with_capture = measure_window(processes, client.pid, args.window, tmp, "capture")
        baseline = measure_window(processes, client.pid, args.window, tmp, "baseline")
        profile = None
        if args.profile:
            # The second capture comes 9 or 11 minutes after the first: too late. A client
            # of its own profiles its first capture.
            processes.stop_all()
            profiled = os.path.join(tmp, "profiled")
            os.makedirs(profiled)
            client = idle_trace.start_tracking_client(args, profiled, processes)
            tracking = time.monotonic()
            time.sleep(max(0.0, tracking + FIRST_CAPTURE - args.lead - time.monotonic()))
            measure_window(processes, client.pid, args.window, profiled, "profile", record=True)
            profile = profile_steps(profiled, client.pid)
        if client.poll() is not None:
            raise side.SetupError(f"the client ended with status {client.returncode}")
        load = os.getloadavg()[0]
        return with_capture, baseline, profile, load
    finally:
        processes.stop_all()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


def report(args, runs):
    print(f"client {args.seed}, window {args.window:.0f} s from {args.lead:.0f} s before the "
          f"first capture, baseline the {args.window:.0f} s after it; {len(runs)} run(s), "
          f"load average {', '.join(f'{r[3]:.1f}' for r in runs)}")
    print()
    costs = [(c[0] or 0) - (b[0] or 0) for c, b, _, _ in runs]
    print("| figure | " + " | ".join(f"run {i + 1}" for i in range(len(runs))) + " | median |")
    print("|---|" + "---|" * (len(runs) + 1))
    for label, values in (
            ("task-clock with capture, ms", [(c[0] or 0) * 1000 for c, _, _, _ in runs]),
            ("task-clock baseline, ms", [(b[0] or 0) * 1000 for _, b, _, _ in runs]),
            ("capture cost, ms", [v * 1000 for v in costs]),
            ("window with capture, % of a core",
             [100 * (c[0] or 0) / args.window for c, _, _, _ in runs])):
        print(f"| {label} | " + " | ".join(f"{v:.1f}" for v in values)
              + f" | {statistics.median(values):.1f} |")
    print()
    names = sorted({n for c, b, _, _ in runs for n in list(c[1]) + list(b[1])})
    rows = []
    for name in names:
        cost = [(c[1].get(name, 0.0) - b[1].get(name, 0.0)) * 1000 for c, b, _, _ in runs]
        rows.append((statistics.median(cost), name, cost))
    print("| thread | capture minus baseline, ms (per run) | median |")
    print("|---|---|---|")
    for median, name, cost in sorted(rows, reverse=True):
        if any(abs(v) >= 0.5 for v in cost):
            print(f"| {name} | " + " / ".join(f"{v:.1f}" for v in cost) + f" | {median:.1f} |")
    for number, (_, _, profile, _) in enumerate(runs, 1):
        if not profile:
            continue
        samples, span, first, total = profile
        per_step = collections.Counter()
        for (step, _), n in samples.items():
            per_step[step] += n
        print()
        print(f"run {number}, profile: {total} samples at 2 kHz (0.5 ms each), times from the "
              "first sample")
        print()
        print("| step | samples | ms | share | threads | first .. last sample, s |")
        print("|---|---|---|---|---|---|")
        for step, n in per_step.most_common():
            threads = ", ".join(f"{comm} {k}" for (s, comm), k in
                                sorted(samples.items(), key=lambda kv: -kv[1]) if s == step)
            lo, hi = span[step]
            print(f"| {step} | {n} | {n * 0.5:.1f} | {100.0 * n / max(1, total):.0f} % | "
                  f"{threads} | {lo - first:.2f} .. {hi - first:.2f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", choices=("demo", "20x50"), default="demo")
    parser.add_argument("--window", type=float, default=30)
    parser.add_argument("--lead", type=float, default=5,
                        help="the window starts this long before the capture (5 s)")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--profile", action="store_true",
                        help="also profile a first capture of a second client")
    parser.add_argument("--screen", default="1920x1080x24")
    parser.add_argument("--build-dir", default=os.environ.get("KW_BUILD_DIR", "build"))
    parser.add_argument("--keep", metavar="DIR", help="keep logs and the profile")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(os.path.join(side.SOURCE_DIR, args.build_dir))
    if not shutil.which("perf"):
        parser.error("needs perf")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    processes = side.Processes()

    def interrupted(signum, _frame):
        raise KeyboardInterrupt(signum)

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, interrupted)
    runs = []
    try:
        for number in range(1, args.runs + 1):
            runs.append(run_once(args, number, processes))
    except side.SetupError as e:
        print(f"capture_cost: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        return 130
    finally:
        processes.stop_all()
    report(args, runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
