"""A stand-in for the desktop's file chooser portal on the test's own session
bus: it owns org.freedesktop.portal.Desktop and answers each OpenFile with the
next of its answers (a folder, or "cancel"), a moment later as a real portal
does, on the request path the caller subscribed to. Every call is written to
LOG as one JSON line; "ready" is written first, once the name is owned.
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
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"
log_path = sys.argv[1]
answers = sys.argv[2:]


def log(entry):
    with open(log_path, "a", encoding="utf-8") as log_file:
        log_file.write(json.dumps(entry) + "\n")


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
    invocation.return_value(GLib.Variant("(o)", (request,)))

    def respond():
        if answer == "cancel":
            results = (1, {})
        else:
            uri = "file://" + urllib.parse.quote(os.fsencode(answer))
            results = (0, {"uris": GLib.Variant("as", [uri])})
        connection.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", results))
        return False

    GLib.timeout_add(300, respond)


def on_bus(connection, _name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(PATH, info, open_file, None, None)


def on_name(_connection, _name):
    log("ready")


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *_: sys.exit(1))
GLib.MainLoop().run()
