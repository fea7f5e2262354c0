#!/usr/bin/env python3
"""Prints which folders of the tree include which, and any include cycle.

A folder is a room of app/ or games/ (app/menu, games/snakes, ...) or one of
the layers engine/ and net/. The graph is read from the #include lines of the
.h and .cpp files; an include of a file in the same folder is no edge.

  tools/includegraph/includegraph.py            the graph and its cycles
  tools/includegraph/includegraph.py --check    only the cycles; exit 1 if any
  tools/includegraph/includegraph.py --links build/deps.dot
      the cycles of the libraries' links instead, from the graph that
      `cmake -S . -B build --graphviz=build/deps.dot` writes
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYERS = ("engine", "net")
ROOMED = ("app", "games")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    if parts[0] in LAYERS:
        return parts[0]
    if parts[0] in ROOMED and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return None


def read_graph():
    graph = {}
    for top in LAYERS + ROOMED:
        for base, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), ROOT)
                source = folder_of(path)
                if source is None:
                    continue
                graph.setdefault(source, set())
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = folder_of(m.group(1))
                        if target and target != source:
                            graph[source].add(target)
    return graph


def cycles(graph):
    """Every elementary cycle found by a depth-first walk, each once."""
    found = set()
    def walk(node, path, on_path):
        for nxt in sorted(graph.get(node, ())):
            if nxt in on_path:
                cycle = path[path.index(nxt):]
                i = cycle.index(min(cycle))
                found.add(tuple(cycle[i:] + cycle[:i]))
            elif len(path) < 12:
                walk(nxt, path + [nxt], on_path | {nxt})
    for start in sorted(graph):
        walk(start, [start], {start})
    return sorted(found)


def read_links(dot):
    """The link graph of cmake's graphviz output, by target name."""
    names, graph = {}, {}
    node = re.compile(r'\s*"(node\d+)" \[ label = "([^"]+)"')
    edge = re.compile(r'\s*"(node\d+)" -> "(node\d+)"')
    with open(dot, encoding="utf-8") as f:
        lines = f.readlines()
    for line in lines:
        m = node.match(line)
        if m:
            names[m.group(1)] = m.group(2)
    for line in lines:
        m = edge.match(line)
        if m and names[m.group(1)] != names[m.group(2)]:
            graph.setdefault(names[m.group(1)], set()).add(names[m.group(2)])
    return graph


def main():
    args = sys.argv[1:]
    graph = read_links(args[args.index("--links") + 1]) if "--links" in args else read_graph()
    check = "--check" in args or "--links" in args
    if not check:
        for source in sorted(graph):
            print(f"{source} -> {', '.join(sorted(graph[source])) or '(nothing)'}")
    loops = cycles(graph)
    for loop in loops:
        print("cycle: " + " -> ".join(loop + (loop[0],)))
    if check:
        print(f"{len(graph)} {'targets' if '--links' in args else 'folders'}, {'no cycle' if not loops else str(len(loops)) + ' cycles'}")
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main())
