#!/usr/bin/env python3
# Runs a command and writes "USER SYS WALL MAXRSS_KB" to the file named first, with the CPU
# times to the microsecond (GNU time rounds them to hundredths, too coarse for a game that
# costs a tenth of a second in ten).
import resource, subprocess, sys, time
out, cmd = sys.argv[1], sys.argv[2:]
# What the interpreter's own start may have had waited on (a launcher's helpers) is not ours.
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
code = subprocess.call(cmd)
wall = time.perf_counter() - start
r = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(out, "w") as f:
    f.write(f"{r.ru_utime - before.ru_utime:.4f} {r.ru_stime - before.ru_stime:.4f} {wall:.3f} "
            f"{r.ru_maxrss}\n")
sys.exit(code)
