#!/usr/bin/env python3
"""Prints the number of the CPU that was idlest over half a second, for a bench round to be
pinned to (taskset -c N) away from the machine's other load."""
import time


def idle():
    out = {}
    for line in open("/proc/stat"):
        f = line.split()
        if f[0].startswith("cpu") and f[0] != "cpu":
            out[int(f[0][3:])] = int(f[4]) + int(f[5])
    return out


a = idle()
time.sleep(0.5)
b = idle()
print(max(b, key=lambda c: b[c] - a.get(c, 0)))
