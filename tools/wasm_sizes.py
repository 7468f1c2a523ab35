#!/usr/bin/python3
"""Prints what the page's wasm code is made of: the bytes of its function
bodies by the part of the program they come from (the runtime, the game, the
timer toolkit, the libraries), read from a build linked with function names
(tools/build-web.sh links one for this).

    tools/wasm_sizes.py WASM [TOP]

TOP names the largest functions too. The groups go by the function's
namespace, as c++filt spells it: a template of the C++ library made for one
of the game's types counts where its namespace says.
"""
import collections
import subprocess
import sys

GROUPS = [("nlohmann::", "JSON (nlohmann)"),
          ("Tallyloom", "timer toolkit"), ("suntan::game::", "game"), ("stbi", "pictures (stb)"),
          ("stb_vorbis", "sounds (stb_vorbis)"), ("suntan::", "runtime"), ("std::", "C++ library"),
          ("__cxa", "C++ library"), ("__cxx", "C++ library")]


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def skip_limits(data, at):
    flags = data[at]
    _, at = leb(data, at + 1)
    return leb(data, at)[1] if flags & 1 else at


def functions(data):
    """(name, body size) of each function the module defines."""
    imported, sizes, names = 0, [], {}
    at = 8
    while at < len(data):
        section = data[at]
        length, at = leb(data, at + 1)
        end = at + length
        if section == 2:  # imports: functions among them shift the indices
            count, p = leb(data, at)
            for _ in range(count):
                for _ in range(2):
                    n, p = leb(data, p)
                    p += n
                kind = data[p]
                p += 1
                if kind == 0:
                    imported += 1
                    _, p = leb(data, p)
                elif kind == 1:
                    p = skip_limits(data, p + 1)
                elif kind == 2:
                    p = skip_limits(data, p)
                elif kind == 3:
                    p += 2
                else:
                    _, p = leb(data, p + 1)
        elif section == 10:
            count, p = leb(data, at)
            for _ in range(count):
                n, p = leb(data, p)
                sizes.append(n)
                p += n
        elif section == 0:
            n, p = leb(data, at)
            if data[p:p + n] == b"name":
                p += n
                while p < end:
                    kind = data[p]
                    n, p = leb(data, p + 1)
                    stop = p + n
                    if kind == 1:
                        count, p = leb(data, p)
                        for _ in range(count):
                            index, p = leb(data, p)
                            n, p = leb(data, p)
                            names[index] = data[p:p + n].decode("utf-8", "replace")
                            p += n
                    p = stop
        at = end
    mangled = [names.get(imported + i, "?") for i in range(len(sizes))]
    readable = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True,
                              text=True, check=True).stdout.split("\n")
    return list(zip(readable, sizes))


def group(name):
    for key, label in GROUPS:
        if key in name:
            return label
    return "C library and the rest"


def main():
    found = functions(open(sys.argv[1], "rb").read())
    total = sum(size for _, size in found)
    if not total:
        sys.exit("wasm_sizes: %s has no function names (link it with --profiling-funcs)" % sys.argv[1])
    groups = collections.Counter()
    for name, size in found:
        groups[group(name)] += size
    print("wasm code by part: " + ", ".join("%s %.0f KB (%.0f %%)" % (label, size / 1000, 100 * size / total)
                                           for label, size in groups.most_common()) +
          "; %.0f KB of code in all, before compression" % (total / 1000))
    for name, size in sorted(found, key=lambda f: -f[1])[:int(sys.argv[2]) if len(sys.argv) > 2 else 0]:
        print("  %6d  %s" % (size, name[:160]))


if __name__ == "__main__":
    main()
