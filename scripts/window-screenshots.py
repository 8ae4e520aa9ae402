#!/usr/bin/env python3
"""Pictures of the built program's own windows, drawn by Qt's default renderer.

Starts build/src/app/tarnova in a private X server on a private home folder,
with its catalogue served from this machine (the test fixtures) and a stand-in
`brew` whose Caskroom holds one cask behind the catalogue, so that Updates has
something to show. Visits every page, opens the menus and sheets, and saves
what the main, settings and help windows show, light and dark, as PNG files
under build/screenshots/real/ (or the folder given with --output). Offline:
nothing leaves this machine.

    window-screenshots.py [--output FOLDER] [--theme Light|Dark ...]
"""
import argparse
import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "src", "app", "tarnova")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
SCREEN = (1600, 1000)
# Long enough for a slow machine to load and draw, short enough to tell a hang.
WAIT = 60

# A stand-in for brew: it knows its version and says nothing else.
FAKE_BREW = """#!/bin/sh
if [ "$1" = "--version" ]; then
    echo 'Homebrew 4.4.0'
    exit 0
fi
exit 0
"""

# Casks in the Caskroom: (token, version installed, application). The
# catalogue has fontforge at a later version, so it waits for an update;
# firefox is current.
INSTALLED = [("firefox", "70.0", "Firefox.app"), ("fontforge", "2019.04.13", "FontForge.app")]


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    if mode is not None:
        os.chmod(path, mode)


def fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as source:
        return source.read()


def prepare_machine(root):
    """The served catalogue, the Homebrew prefix and the applications folder."""
    www = os.path.join(root, "www")
    write(os.path.join(www, "api", "cask.json"), fixture("catalog_model/cask.json"))
    analytics = os.path.join(www, "api", "analytics", "cask-install")
    write(os.path.join(analytics, "365d.json"), fixture("catalog_model/analytics-cask-install-365d.json"))
    write(os.path.join(analytics, "90d.json"), fixture("catalog_model/analytics-cask-install-365d.json"))
    write(os.path.join(analytics, "30d.json"), fixture("catalog_model/analytics-cask-install-30d.json"))
    write(os.path.join(www, "metadata", "categories.json"), fixture("app/categories.json"))
    write(os.path.join(www, "metadata", "added_dates.json"), fixture("catalog_model/added_dates.json"))

    prefix = os.path.join(root, "homebrew")
    write(os.path.join(prefix, "bin", "brew"), FAKE_BREW, 0o755)
    home = os.path.join(root, "home")
    for token, version, app in INSTALLED:
        room = os.path.join(prefix, "Caskroom", token)
        os.makedirs(os.path.join(room, version), exist_ok=True)
        write(os.path.join(room, ".metadata", version, "20260101000000.000", "Casks", token + ".json"), "{}")
        write(os.path.join(room, ".metadata", "INSTALL_RECEIPT.json"),
              json.dumps({"uninstall_artifacts": [{"app": [app]}]}))
        bundle = os.path.join(home, "Applications", app, "Contents")
        write(os.path.join(bundle, "MacOS", "Main"), "#!/bin/sh\n", 0o755)
        write(os.path.join(bundle, "Info.plist"),
              '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
              "<key>CFBundleExecutable</key><string>Main</string>"
              f"<key>CFBundleIdentifier</key><string>com.example.{token}</string>"
              f"<key>CFBundleShortVersionString</key><string>{version}</string></dict></plist>\n")
    return www, prefix, home


def serve(folder):
    """A quiet HTTP server on a free loopback port; its base address."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def start_x_server():
    """A private Xvfb; the process and its display name."""
    read, written = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(written), "-nolisten", "tcp",
                               "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
                              pass_fds=(written,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(written)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    return server, ":" + number


class Program:
    """One run of the program, driven with xdotool and read through its probe."""

    def __init__(self, root, display, settings):
        self.root = root
        self.display = display
        home = os.path.join(root, "home")
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.probe = os.path.join(runtime, "probe")
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_")) and key not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=runtime, TARNOVA_UI_PROBE=self.probe, QT_QPA_PLATFORM="xcb")
        self.env = env
        for key, value in settings.items():
            subprocess.run([PROGRAM, "--set-default", key, value], env=env, check=True)
        self.process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.socket = None
        self.failure_picture = os.path.join(root, "timed-out.png")

    def ask(self, request):
        """The probe's answer to one request, or None while it does not answer."""
        try:
            if self.socket is None:
                self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.socket.connect(self.probe)
                self.reader = self.socket.makefile("rb")
            self.socket.sendall(request.encode() + b"\n")
            line = self.reader.readline()
            return json.loads(line) if line else None
        except OSError:
            self.socket = None
            return None

    def until(self, what, check):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise SystemExit(f"the program ended while waiting for {what}: "
                                 + self.process.stderr.read().decode(errors="replace")[-2000:])
            found = check()
            if found:
                return found
            time.sleep(0.2)
        # What the main window showed instead, to tell why.
        answer = self.ask("grab main") or {}
        if "png" in answer:
            with open(self.failure_picture, "wb") as out:
                out.write(base64.b64decode(answer["png"]))
        raise SystemExit(f"timed out waiting for {what}")

    def window_shown(self, identifier):
        def shown():
            answer = self.ask("windows") or {}
            return any(w["identifier"] == identifier and w["visible"] for w in answer.get("windows", []))
        self.until(f"the {identifier} window", shown)

    def shows_text(self, identifier, text):
        self.until(f"'{text}' in the {identifier} window",
                   lambda: text in (self.ask(f"texts {identifier}") or {}).get("texts", []))

    def shows(self, identifier, name):
        """Whether the item shows within a few seconds."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if "x" in (self.ask(f"locate {identifier} {name}") or {}):
                return True
            time.sleep(0.2)
        return False

    def locate(self, identifier, name):
        def found():
            answer = self.ask(f"locate {identifier} {name}") or {}
            return answer if "x" in answer else None
        return self.until(f"'{name}' in the {identifier} window", found)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True,
                              capture_output=True, text=True).stdout.strip()

    def x_window(self, title):
        def found():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.env,
                                    capture_output=True, text=True)
            return result.stdout.split()[0] if result.stdout.split() else None
        return self.until(f"an X window named {title}", found)

    def x_title(self, identifier):
        """A pattern for the X window's name of the window `identifier`; settings is named for its tab."""
        title = next(w["title"] for w in self.ask("windows")["windows"] if w["identifier"] == identifier)
        return "^" + re.escape(title) + "$"

    def click(self, identifier, title, name):
        """Clicks the middle of the item named `name` (its object name or text)."""
        area = self.locate(identifier, name)
        window = self.x_window(title)
        self.xdotool("mousemove", "--window", window, str(int(area["x"] + area["width"] / 2)),
                     str(int(area["y"] + area["height"] / 2)))
        self.xdotool("click", "1")
        # Out of every window, so that nothing shows hovered or opens a help tip.
        self.xdotool("mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1))

    def focus(self, window):
        # Without a window manager nobody else moves the focus; asking again
        # only settles a race with the window's own request.
        for _ in range(10):
            if self.xdotool("getwindowfocus") == window:
                return
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, capture_output=True, timeout=5)
        raise SystemExit(f"the X window {window} did not take the focus")

    def key(self, title, keys):
        self.focus(self.x_window(title))
        self.xdotool("key", keys)

    def grab(self, identifier, path):
        # Two frames' time for what a click started to settle.
        time.sleep(0.6)
        answer = self.ask(f"grab {identifier}") or {}
        if "png" not in answer:
            raise SystemExit(f"no picture of the {identifier} window")
        with open(path, "wb") as out:
            out.write(base64.b64decode(answer["png"]))
        print(path)

    def quit(self):
        if self.socket:
            self.socket.close()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


# The main window's tour: (what to click, what then shows, the picture's
# name, whether Escape closes what the click opened). What shows is an object
# name, or a text after "text:"; a step whose click target never shows is
# reported and left out.
MAIN_TOUR = [
    (None, "text:Mozilla Firefox", "browse", False),
    ("sidebarRow_discover.Top Charts", "text:Top Charts", "top-charts", False),
    ("sortMenu", "menuRow0", "top-charts-sort-menu", True),
    ("periodMenu", "menuRow0", "top-charts-period-menu", True),
    ("infoButton", "text:Property", "info-popover", True),
    ("sidebarRow_category.loopback-picks", "text:Loopback Picks", "category", False),
    ("sidebarRow_library.Installed", "text:Installed", "installed", False),
    ("viewMode_list", "moreActionsButton", "installed-list", False),
    ("moreActionsButton", "menu.info", "installed-row-menu", True),
    ("viewMode_grid", "infoButton", None, False),
    ("sidebarRow_library.Updates", "text:FontForge", "updates", False),
    ("updateAllButton", "confirmUpdateAll", "updates-confirmation", False),
    ("cancelUpdateAll", "text:Updates", None, False),
    ("sidebarRow_maintenance.health", "maintenancePage", "maintenance", False),
    ("sidebarRow_manage.shelfSetup", "brewfileCard", "shelf-setup", False),
]


def main_window_pages(program, out, theme):
    main = "main"
    title = "^Tarnova$"
    program.window_shown(main)
    for target, shows, picture, escape in MAIN_TOUR:
        if target:
            if not program.shows(main, target):
                print(f"{theme}: '{target}' does not show; that step is left out.", file=sys.stderr)
                continue
            program.click(main, title, target)
        if shows.startswith("text:"):
            program.shows_text(main, shows[len("text:"):])
        else:
            program.locate(main, shows)
        if picture:
            program.grab(main, os.path.join(out, f"main-{picture}-{theme}.png"))
        if escape:
            program.key(title, "Escape")

    # Settings and help open from the keyboard, as the menus say.
    program.key(title, "ctrl+comma")
    program.window_shown("settings")
    for index in range(6):
        program.click("settings", program.x_title("settings"), f"tab{index}")
        program.grab("settings", os.path.join(out, f"settings-{index}-{theme}.png"))
    program.key(program.x_title("settings"), "ctrl+w")

    program.key(title, "F1")
    program.window_shown("help")
    program.grab("help", os.path.join(out, f"help-{theme}.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", default=os.path.join(ROOT, "build", "screenshots", "real"))
    parser.add_argument("--theme", action="append", choices=["Light", "Dark"])
    arguments = parser.parse_args()
    if not os.access(PROGRAM, os.X_OK):
        raise SystemExit(f"build the program first: {PROGRAM}")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is needed")
    shutil.rmtree(arguments.output, ignore_errors=True)
    os.makedirs(arguments.output)

    status = 0
    for theme in arguments.theme or ["Light", "Dark"]:
        root = tempfile.mkdtemp(prefix="tarnova-windows-")
        server = x_server = program = None
        try:
            www, prefix, home = prepare_machine(root)
            server, base = serve(www)
            x_server, display = start_x_server()
            program = Program(root, display, {
                "homebrewAPIBaseURL": base,
                "metadataReleaseAssetBaseURL": base + "/metadata/",
                "customBrewPrefix": prefix,
                "appTheme": theme,
            })
            program.failure_picture = os.path.join(arguments.output, f"timed-out-{theme.lower()}.png")
            main_window_pages(program, arguments.output, theme.lower())
        except SystemExit as failure:
            print(f"{theme}: {failure}", file=sys.stderr)
            status = 1
        finally:
            if program:
                program.quit()
            if x_server:
                x_server.terminate()
                x_server.wait()
            if server:
                server.shutdown()
            shutil.rmtree(root, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
