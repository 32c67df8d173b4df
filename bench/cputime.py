#!/usr/bin/env python3
# Runs a command and writes "USER SYS WALL MAXRSS_KB" to the file named first, with the CPU
# times to the microsecond (GNU time rounds them to hundredths, too coarse for a game that
# costs a tenth of a second in ten).
#
#   cputime.py OUT [--steady FROM UNTIL [--xserver PID]] COMMAND...
#
# With --steady a second line follows: the CPU the command's processes (every thread of the
# command and of its descendants) spent between FROM and UNTIL seconds after its start, read
# from each thread's schedstat, in steady state: "steady CPU_S WINDOW_S XSERVER_CPU_S" and then
# NAME=CPU_S for each thread name, summed over the threads of that name. A command that has
# ended before UNTIL has no steady state: that is an error (exit status 3), never a zero.
import os, resource, subprocess, sys, time

out, args = sys.argv[1], sys.argv[2:]
steady = None
xserver = None
if args[:1] == ["--steady"]:
    steady = (float(args[1]), float(args[2]))
    args = args[3:]
    if args[:1] == ["--xserver"]:
        xserver = int(args[1])
        args = args[2:]
cmd = args


def children():
    # Parent to children, from every process's stat.
    kids = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            kids.setdefault(ppid, []).append(int(entry))
    return kids


def threads(root):
    # {(pid, tid): (name, ns on a CPU)} over `root` and its descendants.
    kids = children()
    todo, seen = [root], {}
    while todo:
        pid = todo.pop()
        todo += kids.get(pid, [])
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    name = f.read().strip()
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    ns = int(f.read().split()[0])
            except OSError:
                continue
            seen[(pid, int(tid))] = (name, ns)
    return seen


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split()[2] != "Z"
    except OSError:
        return False


before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
child = subprocess.Popen(cmd)
window = None
if steady:
    a, b = steady
    time.sleep(max(0.0, start + a - time.perf_counter()))
    first, xfirst, at = threads(child.pid), threads(xserver) if xserver else {}, time.perf_counter()
    time.sleep(max(0.0, start + b - time.perf_counter()))
    running = child.poll() is None and alive(child.pid)
    last, xlast, until = threads(child.pid), threads(xserver) if xserver else {}, time.perf_counter()
    if running:
        names = {}
        for key, (name, ns) in last.items():
            names[name] = names.get(name, 0) + ns - first.get(key, (name, 0))[1]
        xs = sum(ns - xfirst.get(k, (n, 0))[1] for k, (n, ns) in xlast.items())
        window = (sum(names.values()) / 1e9, until - at, xs / 1e9, names)
code = child.wait()
wall = time.perf_counter() - start
r = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(out, "w") as f:
    f.write(f"{r.ru_utime - before.ru_utime:.4f} {r.ru_stime - before.ru_stime:.4f} {wall:.3f} "
            f"{r.ru_maxrss}\n")
    if window:
        cpu, span, xs, names = window
        f.write(f"steady {cpu:.6f} {span:.4f} {xs:.6f} "
                + " ".join(f"{n.replace(' ', '_')}={v / 1e9:.6f}" for n, v in sorted(names.items()))
                + "\n")
if steady and not window:
    print(f"cputime.py: {' '.join(cmd)} ended after {wall:.2f} s, before its steady window "
          f"({steady[0]} to {steady[1]} s) was over", file=sys.stderr)
    sys.exit(3)
sys.exit(code)
