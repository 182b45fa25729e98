#!/usr/bin/env python3
"""Reads every #include of the program's own code and reports what breaks the layering.

Layers, each only including itself and the ones below it:
    app > {archiver, ftp, mail} > folderbrowser > foldertree > shellnotify > common > platform
The panel sits below the three class libraries because the archiver's item picker hosts one.
Components on one layer do not include each other. Engine folders never reach a Qt Widgets
header, directly or through one of our headers; they never let pending events run or spin a
nested event loop (DoEvents, processEvents, QEventLoop), and never read the program's global
settings records (AppSettings(), ftpSettings(), TheArchiverState()): an engine takes commands and
the values it needs, and reports back. A file pair (X.h, X.cpp) does not take part in
an include cycle with another file pair, unless the cycle is listed in the known-cycles file
(one cycle a line, its file pairs separated by blanks); a listed cycle that no longer occurs is
a break too, so the list only shrinks.

Exit status 0 when the code keeps every rule, 1 with one line per break otherwise. --skip RULE
leaves one rule out (layers, widgets, cycles, engine-waits, engine-settings); --pending FOLDER
leaves one engine folder out of the two engine rules while its rework is under way.
"""
import argparse
import os
import re
import sys

RANKS = {"platform": 0, "common": 1, "shellnotify": 2, "foldertree": 3,
         "folderbrowser": 4, "archiver": 5, "ftp": 5, "mail": 5, "app": 6}
ENGINES = ("ftp/engine/", "mail/engine/", "archiver/engine/", "platform/archivers/", "app/find/engine/",
           "app/compare/")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.DOTALL)
# What makes code wait for the event loop, and the global settings records of the program.
WAITING = re.compile(r'\b(DoEvents|processEvents|QEventLoop)\b')
SETTINGS = re.compile(r'\b(AppSettings|ftpSettings|TheArchiverState)\s*\(\s*\)')
RULE_NAMES = ("layers", "widgets", "cycles", "engine-waits", "engine-settings")


def code_of(path):
    """The file's text with its comments blanked out, lines kept where they were."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), f.read())


def includes_of(path):
    """(kind, name) of each #include outside comments; kind is '"' or '<'."""
    return INCLUDE.findall(code_of(path))


def matches_by_line(text, pattern):
    """(line number, matched name) of each match of pattern in text."""
    return [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in pattern.finditer(text)]


def program_files(top):
    """Relative paths of every source file of the program's layers."""
    found = []
    for layer in RANKS:
        for folder, _, names in os.walk(os.path.join(top, layer)):
            found += [os.path.relpath(os.path.join(folder, n), top).replace(os.sep, "/")
                      for n in names if n.endswith(SOURCE_SUFFIXES)]
    return sorted(found)


def layer_of(path):
    first = path.split("/", 1)[0]
    return first if first in RANKS else None


def widget_headers(dirs):
    names = set()
    for d in dirs:
        if os.path.basename(os.path.normpath(d)) == "QtWidgets" and os.path.isdir(d):
            names.update(os.listdir(d))
    return names


def is_widget_header(kind, name, widgets):
    # uic's forms are widgets through and through
    if name.startswith("QtWidgets/") or name == "QtWidgets" or re.match(r"ui_\w+\.h$", name):
        return True
    return kind == "<" and name in widgets


def read_known_cycles(path):
    if not path:
        return []
    with open(path, encoding="utf-8") as f:
        lines = (line.split("#", 1)[0].split() for line in f)
        return [frozenset(units) for units in lines if units]


class Rules:
    def __init__(self, top, widgets, known_cycles=(), pending=()):
        self.top = top
        self.pending = tuple(folder.rstrip("/") + "/" for folder in pending)
        self.widgets = widgets
        self.known_cycles = set(known_cycles)
        self.files = program_files(top)
        self.edges = {f: includes_of(os.path.join(top, f)) for f in self.files}

    @staticmethod
    def ours(kind, name):
        return kind == '"' and layer_of(name) is not None

    def layer_breaks(self):
        for source, incs in self.edges.items():
            here = layer_of(source)
            for kind, name in incs:
                there = layer_of(name) if kind == '"' else None
                if there is None or there == here:
                    continue
                if RANKS[there] > RANKS[here]:
                    yield f"{source}: includes {name} from the higher layer {there}"
                elif RANKS[there] == RANKS[here]:
                    yield f"{source}: includes {name} from the sibling component {there}"

    def widget_chain(self, source, seen):
        """The include chain from source to a Qt Widgets header, or None."""
        if source in seen:
            return None
        seen.add(source)
        for kind, name in self.edges.get(source, []):
            if is_widget_header(kind, name, self.widgets):
                return [name]
            if self.ours(kind, name):
                chain = self.widget_chain(name, seen)
                if chain:
                    return [name] + chain
        return None

    def widget_breaks(self):
        for source in self.files:
            if source.startswith(ENGINES):
                chain = self.widget_chain(source, set())
                if chain:
                    yield f"{source}: engine code reaches Qt Widgets through {' -> '.join(chain)}"

    def engine_breaks(self, pattern, what):
        for source in self.files:
            if source.startswith(ENGINES) and not source.startswith(self.pending):
                for line, name in matches_by_line(code_of(os.path.join(self.top, source)), pattern):
                    yield f"{source}:{line}: engine code {what}: {name}"

    def waiting_breaks(self):
        return self.engine_breaks(WAITING, "lets pending events run")

    def settings_breaks(self):
        return self.engine_breaks(SETTINGS, "reads a global settings record")

    def unit_graph(self):
        """Includes between file pairs: X.h and X.cpp are one unit X."""
        unit = lambda path: os.path.splitext(path)[0]
        graph = {}
        for source, incs in self.edges.items():
            targets = graph.setdefault(unit(source), set())
            targets.update(unit(n) for k, n in incs if self.ours(k, n) and unit(n) != unit(source))
        return graph

    def cycle_breaks(self):
        cycles = {frozenset(g) for g in strongly_connected(self.unit_graph()) if len(g) > 1}
        for group in sorted(cycles - self.known_cycles, key=sorted):
            yield "include cycle between " + ", ".join(sorted(group))
        gone = {known for known in self.known_cycles if not any(known <= group for group in cycles)}
        for group in sorted(gone, key=sorted):
            yield "the known cycle " + " ".join(sorted(group)) + " no longer occurs: take it off the list"

    def breaks(self, skip=()):
        rules = {"layers": self.layer_breaks, "widgets": self.widget_breaks, "cycles": self.cycle_breaks,
                 "engine-waits": self.waiting_breaks, "engine-settings": self.settings_breaks}
        return [line for name in RULE_NAMES if name not in skip for line in rules[name]()]


def strongly_connected(graph):
    """Tarjan's components, iteratively so deep include chains cannot exhaust the stack."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    for root in graph:
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == node:
                        break
                groups.append(group)
    return groups


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source_dir")
    parser.add_argument("--widgets", default="", help="include folders of Qt Widgets, separated by ';'")
    parser.add_argument("--known-cycles", help="file of the include cycles still allowed")
    parser.add_argument("--skip", action="append", default=[], choices=RULE_NAMES, help="a rule left out")
    parser.add_argument("--pending", action="append", default=[],
                        help="an engine folder left out of the engine rules while it is reworked")
    args = parser.parse_args(argv[1:])
    dirs = [d for d in args.widgets.split(";") if d]
    widgets = widget_headers(dirs)
    if dirs and not widgets:
        print(f"no QtWidgets folder among {dirs}", file=sys.stderr)
        return 2
    rules = Rules(args.source_dir, widgets, read_known_cycles(args.known_cycles), args.pending)
    found = rules.breaks(args.skip)
    for line in found:
        print(line)
    print(f"{len(rules.files)} files read, {len(found)} breaks of the layering")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
