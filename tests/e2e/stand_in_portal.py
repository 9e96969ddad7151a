"""A stand-in for the desktop's file chooser portal on the test's own session
bus: it owns org.freedesktop.portal.Desktop and answers each OpenFile with the
next of its answers, on the request path the caller subscribed to:
  a folder  chosen, a moment later as a real portal answers;
  cancel    Response 1 a moment later;
  other     Response 2 at once, as a portal that can show no picker;
  escape    Response 2 after 1.5 s, as GTK answers Escape in its picker;
  silent    the request taken, never a Response;
  hang      the call never answered;
  fail      the call answered with an error, as a portal without a backend;
  late      the request returned only after 2.5 s, never a Response.
Every call is written to LOG as one JSON line, and so is each request the
caller closes ({"closed": path}); "ready" is written first, once the name is
owned. The chooser's version is $STAND_IN_PORTAL_VERSION, else 4; "none"
leaves the property out, as the first portals did.
Usage: stand_in_portal.py LOG ANSWER..."""

import json
import os
import sys
import urllib.parse

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"
log_path = sys.argv[1]
answers = sys.argv[2:]
version = os.environ.get("STAND_IN_PORTAL_VERSION", "4")
# Calls never answered, kept so that they are not answered with an error.
held = []


def log(entry):
    with open(log_path, "a", encoding="utf-8") as log_file:
        log_file.write(json.dumps(entry) + "\n")


def close_request(_connection, _sender, path, _interface, method, _parameters, invocation):
    if method == "Close":
        log({"closed": path})
    invocation.return_value(None)


def get_property(_connection, _sender, _path, _interface, name):
    if name != "version" or version == "none":
        raise GLib.Error("no such property")
    return GLib.Variant("u", int(version))


def open_file(connection, sender, _path, _interface, method, parameters, invocation):
    if method != "OpenFile":
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
        return
    parent, title, options = parameters.unpack()
    folder = options.get("current_folder")
    log({
        "parent": parent,
        "title": title,
        "directory": options.get("directory", False),
        "current_folder": bytes(folder).rstrip(b"\0").decode("utf-8", "replace") if folder else None,
        "has_token": "handle_token" in options,
    })
    token = options.get("handle_token", "t")
    request = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
    answer = answers.pop(0) if answers else "cancel"
    if answer == "hang":
        held.append(invocation)
        return
    if answer == "fail":
        invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "no backend")
        return
    connection.register_object(request, request_info, close_request, None, None)

    def take():
        invocation.return_value(GLib.Variant("(o)", (request,)))
        return False

    if answer == "late":
        GLib.timeout_add(2500, take)
        return
    take()
    if answer == "silent":
        return

    def respond():
        if answer == "cancel":
            results = (1, {})
        elif answer in ("other", "escape"):
            results = (2, {})
        else:
            uri = "file://" + urllib.parse.quote(os.fsencode(answer))
            results = (0, {"uris": GLib.Variant("as", [uri])})
        connection.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", results))
        return False

    GLib.timeout_add({"other": 0, "escape": 1500}.get(answer, 300), respond)


node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
request_info = node.interfaces[1]


def on_bus(connection, _name):
    connection.register_object(PATH, node.interfaces[0], open_file, get_property, None)


def on_name(_connection, _name):
    log("ready")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *_: sys.exit(1))
GLib.MainLoop().run()
