#!/usr/bin/env python3
"""Where a running process's resident memory is, from /proc/PID/smaps.

Groups the mappings by what they map (a file, [heap], [stack], anonymous memory, the thread
stacks) and prints, largest first, resident kB split into clean pages (read from a file and
unchanged: shared or dropped under pressure) and written pages (heap, stacks, pixels, relocated
data). Files with the same path are summed over all their mappings.

    bench/rss_by_mapping.py PID [--top 40] [--min-kb 64]
"""

import argparse
import collections
import re
import sys

HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \d+\s*(.*)$")


def read(pid):
    """{name: {"rss", "clean", "written", "count"}} in kB."""
    groups = collections.defaultdict(lambda: collections.Counter())
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            m = HEADER.match(line)
            if m:
                perms, path = m.group(1), m.group(2).strip()
                if not path:
                    # anonymous: malloc arenas of threads and mapped large blocks, thread stacks
                    name = "[anonymous " + ("rw" if "w" in perms else perms) + "]"
                else:
                    name = path
                groups[name]["count"] += 1
                continue
            key, _, value = line.partition(":")
            if not value.strip().endswith("kB") or name is None:
                continue
            kb = int(value.split()[0])
            if key == "Rss":
                groups[name]["rss"] += kb
            elif key in ("Private_Clean", "Shared_Clean"):
                groups[name]["clean"] += kb
            elif key in ("Private_Dirty", "Shared_Dirty"):
                groups[name]["written"] += kb
    return groups


def write_table(groups, out, top, min_kb):
    """The total and the largest groups, one line each."""
    total = collections.Counter()
    for g in groups.values():
        total.update(g)
    print(f"{'rss kB':>8} {'clean':>8} {'written':>8}  mapping", file=out)
    print(f"{total['rss']:>8} {total['clean']:>8} {total['written']:>8}  (all)", file=out)
    rows = sorted(groups.items(), key=lambda item: item[1]["rss"], reverse=True)
    for name, g in rows[:top]:
        if g["rss"] < min_kb:
            break
        print(f"{g['rss']:>8} {g['clean']:>8} {g['written']:>8}  {name}", file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pid", type=int)
    parser.add_argument("--top", type=int, default=40, help="rows to print (40)")
    parser.add_argument("--min-kb", type=int, default=64, help="leave out smaller rows (64)")
    args = parser.parse_args()
    try:
        groups = read(args.pid)
    except OSError as e:
        print(f"rss_by_mapping: {e}", file=sys.stderr)
        return 1
    write_table(groups, sys.stdout, args.top, args.min_kb)
    return 0


if __name__ == "__main__":
    sys.exit(main())
