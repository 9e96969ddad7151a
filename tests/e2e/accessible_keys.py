"""Checks over AT-SPI, as a screen reader sees the window, that each key's list
is named after its key and labelled by its digit label. Exits non-zero if not."""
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


app = find_application(sys.argv[1])
combos = {c.name: c for c in walk(app) if c.getRole() == pyatspi.ROLE_COMBO_BOX}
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
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
