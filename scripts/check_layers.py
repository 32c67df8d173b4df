#!/usr/bin/env python3
"""The layers of the tree, checked on what the compiler really reads.

Every translation unit's dependencies come from the build's own record of the compiler's
dependency output (ninja -t deps); every header of src/ and tools/ that some unit reads is
also preprocessed on its own, with that unit's flags, so that a header-only folder answers
for its own includes. A file of a folder may read only the folders below it in LAYERS (the
folders it names, and theirs in turn), the files of its own folder, and only the system
libraries LIBRARIES gives it.

    scripts/check_layers.py BUILD_DIR      the tree of this checkout, built in BUILD_DIR (Ninja)
    scripts/check_layers.py --self-test    a small tree with upward includes must fail
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Which folder may include which: each reaches what it names and, through them, what they
# name. tests/, bench/ and fuzz/ stand above everything and are not checked.
LAYERS = {
    "core": [],
    "files": [],
    "image": ["core", "files"],
    "platform": ["core"],
    "graphics": ["platform"],
    "music": ["platform"],
    "input": ["platform"],
    "actors": ["graphics", "input", "core"],
    "driver": ["actors", "graphics", "music", "input", "platform"],
    "hosts/common": ["platform", "image", "files"],
    "hosts/headless": ["hosts/common"],
    "hosts/sdl": ["hosts/common"],
    "hosts/video": ["hosts/common"],
    "hosts/web": ["hosts/common"],
    # A world's sources packed and checked: beside app, over the engine's file formats (the
    # world file's codec is the driver's), writing through image and files. The engine, the
    # platform and the hosts never read it; app does, to play sources directly.
    "authoring": ["driver", "actors", "graphics", "music", "input", "image", "files"],
    # The finish check's witness: a world played on the engine with the hero's keys chosen
    # between frames, for the asset tool, which may not run the game's session.
    "witness": ["driver", "hosts/common", "authoring"],
    "app": ["driver", "hosts/headless", "hosts/sdl", "hosts/web", "authoring"],
    # The asset tool's command line over authoring; it plays a song through the hosts' own
    # synthesiser and sound files.
    "tools/assets": ["authoring", "hosts/common", "witness"],
    "tools/art": ["tools/assets"],
    "tools": ["tools/assets", "tools/art"],
}

# What a folder may never reach although its layers lead there: the actors see plain values,
# never a device, the Machine or the input services.
NEVER = {
    "actors": ["src/platform/", "src/input/joystick.h", "src/input/keyboard.h", "src/input/timer.h"],
}
# The same for single files: the executable's entry chooses its host from app's table by name.
NEVER_FILES = {
    "src/app/main.cpp": ["src/hosts/headless/", "src/hosts/sdl/", "src/hosts/web/"],
}

# System libraries, by the folders of their headers, and the folders that may read them.
LIBRARIES = {
    "SDL": (r"/SDL2/", ["hosts/sdl"]),
    "AdPlug": (r"/(adplug|libbinio)/", ["hosts/common"]),
    "FFmpeg": (r"/lib(avformat|avcodec|avutil|swscale|swresample)/", ["hosts/video"]),
    "soxr": (r"/soxr\.h$", ["hosts/sdl"]),
    "Xlib": (r"/X11/", ["hosts/sdl"]),
    "libpng": (r"/png(conf|libconf)?\.h$", ["image"]),
    "pugixml": (r"/pugi(xml|config)\.hpp$", ["authoring"]),
    "zlib": (r"/zlib\.h$", ["authoring", "image", "tools/assets"]),
}


def reach(folder):
    """Every folder `folder` may read, itself included."""
    seen, todo = {folder}, [folder]
    while todo:
        for below in LAYERS.get(todo.pop(), []):
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


def folder_of(path, root):
    """The layer folder of a file of the tree (relative path), or None outside src/ and tools/."""
    if not path.startswith(root + "/"):
        return None
    parts = os.path.relpath(path, root).split("/")
    if parts[0] == "src" and len(parts) > 2:
        return "/".join(parts[1:3]) if parts[1] == "hosts" and len(parts) > 3 else parts[1]
    if parts[0] == "tools":
        return "tools/" + parts[1] if len(parts) > 2 else "tools"
    return None


def faults_of(source, deps, root):
    """What `source` (absolute) reads that its folder may not."""
    folder = folder_of(source, root)
    if folder is None:
        return []
    if folder not in LAYERS:
        return [f"{os.path.relpath(source, root)}: folder {folder} has no place in the layers"]
    allowed = reach(folder)
    never = NEVER.get(folder, [])
    never_file = NEVER_FILES.get(os.path.relpath(source, root), [])
    out = []
    for dep in deps:
        name = os.path.relpath(source, root)
        other = folder_of(dep, root)
        rel = os.path.relpath(dep, root)
        if other is not None:
            if other not in allowed:
                out.append(f"{name} reaches {rel}: {folder} may not read {other}")
            elif any(rel.startswith(n) for n in never):
                out.append(f"{name} reaches {rel}: {folder} never reads it")
            elif any(rel.startswith(n) for n in never_file):
                out.append(f"{name} reaches {rel}: that file never reads it")
            continue
        if dep.startswith(root + "/"):
            continue  # generated headers of the build, the tests' own
        for lib, (pattern, users) in LIBRARIES.items():
            if re.search(pattern, dep) and folder not in users:
                out.append(f"{name} reaches {dep}: {folder} may not read {lib}")
    return out


def ninja_deps(build):
    """{object: [source, dependency...]} as the build recorded them."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, text=True,
                          capture_output=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(os.path.realpath(os.path.join(build, line.strip())))
    return deps


def compile_flags(build):
    """{object: (directory, compiler argument list without its output and input)}."""
    flags = {}
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        kept, obj, skip = [], None, False
        for i, a in enumerate(args):
            if skip:
                skip = False
                continue
            if a in ("-o", "-MF", "-MT", "-MQ"):
                if a == "-o":
                    obj = args[i + 1]
                skip = True
            elif a in ("-c", "-MD", "-MMD") or a == entry["file"]:
                continue
            else:
                kept.append(a)
        if obj:
            flags[obj] = (entry["directory"], kept)
    return flags


def header_deps(header, directory, args):
    """What the preprocessor reads for `header` on its own, or an error text."""
    # Warnings off: a header preprocessed as a main file draws one for its #pragma once.
    command = [a for a in args if not a.startswith("-W")] + ["-w", "-M", "-x", "c++", header]
    r = subprocess.run(command, cwd=directory, text=True, capture_output=True)
    if r.returncode != 0:
        return None, r.stderr.strip().splitlines()[0] if r.stderr.strip() else "failed"
    files = r.stdout.replace("\\\n", " ").split(":", 1)[1].split()
    return [os.path.realpath(os.path.join(directory, f)) for f in files[1:]], None


def check(build, root):
    build, root = os.path.realpath(build), os.path.realpath(root)
    deps = ninja_deps(build)
    flags = compile_flags(build)
    faults, headers = [], {}
    for obj, files in deps.items():
        if not files:
            continue
        source, rest = files[0], files[1:]
        faults += faults_of(source, rest, root)
        if obj in flags:
            for dep in rest:
                if folder_of(dep, root) and dep.endswith((".h", ".hpp")):
                    headers.setdefault(dep, flags[obj])
    if not deps:
        faults.append(f"{build}: no dependencies recorded: build it first")

    def one(item):
        header, (directory, args) = item
        found, error = header_deps(header, directory, args)
        if error:
            return [f"{os.path.relpath(header, root)}: does not preprocess on its own: {error}"]
        return faults_of(header, found, root)

    with ThreadPoolExecutor(max_workers=6) as pool:
        for more in pool.map(one, sorted(headers.items())):
            faults += more
    return sorted(set(faults)), len(deps), len(headers)


def self_test():
    """A small tree built with the real compiler and Ninja: the lawful includes pass, each
    upward one is named."""
    cxx = os.environ.get("CXX", "c++")
    files = {
        "src/core/bytes.h": "#pragma once\n",
        "src/platform/pit.h": '#pragma once\n#include "core/bytes.h"\n',
        "src/platform/pit.cpp": '#include "platform/pit.h"\n',
        "src/graphics/video.h": '#pragma once\n#include "platform/pit.h"\n',
        "src/graphics/plain.h": '#pragma once\n#include "core/bytes.h"\n',
        # upward: the engine reaching the driver, the platform reaching the app
        "src/graphics/video.cpp": '#include "graphics/video.h"\n#include "driver/program.h"\n',
        "src/platform/dos.cpp": '#include "app/run.h"\n',
        "src/driver/program.h": '#pragma once\n#include "graphics/video.h"\n',
        "src/driver/program.cpp": '#include "driver/program.h"\n',
        "src/app/run.h": '#pragma once\n#include "driver/program.h"\n',
        "src/app/run.cpp": '#include "app/run.h"\n#include "hosts/headless/host.h"\n',
        # a header-only host reaching the driver, seen only by preprocessing it on its own
        "src/hosts/headless/host.h": '#pragma once\n#include "driver/program.h"\n',
        # the actors through a lawful folder to a device
        "src/actors/actor.cpp": '#include "graphics/plain.h"\n#include "graphics/video.h"\n',
        # a system library: the desktop host's, not the engine's
        "src/hosts/sdl/window.cpp": "#include <SDL.h>\n",
        "src/music/music.cpp": '#include "platform/pit.h"\n#include <SDL.h>\n',
        "../sys/SDL2/SDL.h": "#pragma once\n",
    }
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.path.realpath(tmp)
        root = os.path.join(tmp, "tree")
        build = os.path.join(tmp, "build")
        os.makedirs(build)
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                # Each file its own text: GCC takes two #pragma once files of the same bytes
                # for one.
                f.write(f"// {name}\n{text}")
        sources = [n for n in files if n.endswith(".cpp")]
        flags = f"-I{root}/src -isystem {tmp}/sys/SDL2"
        rules = [f"rule cxx\n  command = {cxx} {flags} -MD -MF $out.d -c $in -o $out\n"
                 "  deps = gcc\n  depfile = $out.d\n"]
        commands = []
        for s in sources:
            obj = s.replace("/", "_") + ".o"
            rules.append(f"build {obj}: cxx {root}/{s}\n")
            commands.append({"directory": build, "file": f"{root}/{s}",
                             "command": f"{cxx} {flags} -o {obj} -c {root}/{s}"})
        with open(os.path.join(build, "build.ninja"), "w") as f:
            f.write("".join(rules))
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        subprocess.run(["ninja", "-C", build, "-j", "2"], check=True, capture_output=True)
        faults, _, _ = check(build, root)
        expected = [
            "src/actors/actor.cpp reaches src/platform/pit.h: actors never reads it",
            "src/graphics/video.cpp reaches src/driver/program.h: graphics may not read driver",
            "src/hosts/headless/host.h reaches src/driver/program.h: hosts/headless may not read driver",
            "src/hosts/headless/host.h reaches src/graphics/video.h: hosts/headless may not read graphics",
            f"src/music/music.cpp reaches {tmp}/sys/SDL2/SDL.h: music may not read SDL",
            "src/platform/dos.cpp reaches src/app/run.h: platform may not read app",
            "src/platform/dos.cpp reaches src/driver/program.h: platform may not read driver",
            "src/platform/dos.cpp reaches src/graphics/video.h: platform may not read graphics",
        ]
    if faults != expected:
        print("layer check self-test: expected\n  " + "\n  ".join(expected) +
              "\nbut found\n  " + "\n  ".join(faults))
        return 1
    print(f"layer check self-test: the {len(expected)} upward includes are named, nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-2:], file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults, units, headers = check(sys.argv[1], root)
    if faults:
        print("Layers broken:\n  " + "\n  ".join(faults))
        return 1
    print(f"Layers hold: {units} units and {headers} headers read as the compiler reads them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
