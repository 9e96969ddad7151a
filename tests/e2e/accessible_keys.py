"""Checks over AT-SPI, as a screen reader sees the window, that each key's list
is named after its key and labelled by its digit label, and that the banner is
named. Given a catalogue (position, id, label per line) and the positions chosen
for keys 1 to 9 and 0, also that each list's text is its chosen command and its
name is still its key. Exits non-zero if not."""
import sys
import time

import pyatspi


def find_application(name):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"FAIL: no accessible application named {name!r}")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def catalogue_labels(path):
    with open(path, encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table][1:]
    return {int(position): label for position, _, label in rows}


def shown_text(combo):
    try:
        text = combo.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


app = find_application(sys.argv[1])
chosen = {}
if len(sys.argv) > 2:
    labels = catalogue_labels(sys.argv[2])
    positions = [int(p) for p in sys.argv[3].split()]
    chosen = {key: labels[position] for key, position in zip("1234567890", positions)}
nodes = list(walk(app))
combos = {c.name: c for c in nodes if c.getRole() == pyatspi.ROLE_COMBO_BOX}
failures = []
for key in "1234567890":
    combo = combos.get(f"Key {key}")
    if combo is None:
        failures.append(f"no list named 'Key {key}' (found {sorted(combos)})")
        continue
    labels = [
        relation.getTarget(i).name
        for relation in combo.getRelationSet()
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
        for i in range(relation.getNTargets())
    ]
    if labels != [f"{key}."]:
        failures.append(f"list 'Key {key}' is labelled by {labels}, not ['{key}.']")
    expected = chosen.get(key, "")
    if shown_text(combo) != expected:
        failures.append(f"list 'Key {key}' reads {shown_text(combo)!r}, not {expected!r}")
if not any(n.name == "Varnholt banner" for n in nodes):
    failures.append("the banner has no accessible name")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
