#!/usr/bin/python3
"""The level's Tiled project: its command, run as Tiled 1.8 runs it.

Tiled keeps the command in the project file as plain text. The first class
runs it as Tiled does (its variables replaced by quoted values, the line
split by Qt's rules, started in its working directory) in a copy of the
repository whose path holds a space: a saved map becomes the level, the very
file the converter writes for it, put in place by a rename so the game never
reads half a file; a refused map gives one line of output and leaves the
level as it was. The second drives the real Tiled under the X display: the
project opened from its menu, the map cleared, the key pressed, and the
level is the cleared map's, which Tiled saved first; then a refused map's
line turns Tiled's error count red, the level as it was.

Run with /usr/bin/python3 under an X display (scripts/with-display.sh);
ctest runs it.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT_NAME = "quarrydelve"
# What a copy of the repository needs for Tiled and the command to run in it.
TREE = ("terrainFile/%s.tiled-project" % PROJECT_NAME, "terrainFile/terrain.tmx",
        "terrainFile/dirt.tsx", "terrainFile/terrain.txt", "tools/level_from_tiled.py",
        "art/terrain/dirt.png")
CONVERTER = os.path.join(ROOT, "tools", "level_from_tiled.py")
KEY = "F5"   # the key terrainFile/README.md tells the designer to press
LAYER = "terrain"

SMALL_LEVEL = "0 1 2 3\n4 0 12 19\n15 16 17 0\n"
FLIPPED = 0x80000000


def small_map(flip=False):
    """A saved map of SMALL_LEVEL's codes; flipped, its second tile is."""
    rows = [[int(c) for c in line.split()] for line in SMALL_LEVEL.splitlines()]
    gids = [c + 1 if c else 0 for row in rows for c in row]
    if flip:
        gids[1] |= FLIPPED
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" '
            'height="3" tilewidth="8" tileheight="8" infinite="0">\n'
            ' <tileset firstgid="1" source="dirt.tsx"/>\n'
            ' <layer id="1" name="%s" width="4" height="3">\n'
            '  <data encoding="csv">%s</data>\n'
            ' </layer>\n</map>\n' % (LAYER, ",".join(str(g) for g in gids)))


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def copy_of_repository(folder):
    """The files of TREE copied below folder, in a path with a space."""
    root = os.path.join(folder, "quarry delve")
    for name in TREE:
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        shutil.copy(os.path.join(ROOT, name), os.path.join(root, name))
    return root


def converted(map_path, folder):
    """What the converter, run by hand, writes for map_path."""
    out = os.path.join(folder, "by-hand.txt")
    done = subprocess.run(["/usr/bin/python3", CONVERTER, map_path, out],
                          capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    return read(out)


def level_command(project_path):
    """The project's command bound to KEY."""
    with open(project_path) as f:
        commands = [c for c in json.load(f)["commands"] if c.get("shortcut") == KEY]
    assert len(commands) == 1, "%d commands are bound to %s" % (len(commands), KEY)
    return commands[0]


def split_command(line):
    """Qt's QProcess::splitCommand: words split at spaces outside double
    quotes; a quote toggles quoting, three in a row are one literal quote."""
    words, word, quotes, quoted = [], "", 0, False
    for ch in line:
        if ch == '"':
            quotes += 1
            if quotes == 3:
                quotes, word = 0, word + ch
            continue
        if quotes:
            quoted = quoted if quotes == 2 else not quoted
            quotes = 0
        if ch.isspace() and not quoted:
            if word:
                words.append(word)
            word = ""
        else:
            word += ch
    if word:
        words.append(word)
    return words


def replaced(text, map_file, project_file, quote):
    """text with Tiled's variables replaced by their values: in double
    quotes (quote) in the command line, bare in the working directory."""
    values = {"%mapfile": map_file, "%mappath": os.path.dirname(map_file),
              "%projectpath": os.path.dirname(project_file), "%layername": LAYER}
    for name, value in values.items():
        text = text.replace(name, '"%s"' % value if quote else value)
    return text


def run_as_tiled(command, map_file, project_file):
    """Runs command as Tiled 1.8 does for map_file as the current map: its
    standard output and error, which Tiled shows in its console, as one text."""
    # the executable quoted too, as Tiled's console shows the line it runs
    line = replaced('"%s" %s' % (command["command"], command["arguments"]), map_file,
                    project_file, quote=True)
    folder = replaced(command["workingDirectory"], map_file, project_file, quote=False)
    # an empty working directory leaves Tiled's own
    return subprocess.run(split_command(line), cwd=folder.strip() or None,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=30)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tiled-project-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.root = copy_of_repository(self.dir)
        self.folder = os.path.join(self.root, "terrainFile")
        self.project = os.path.join(self.folder, "%s.tiled-project" % PROJECT_NAME)
        self.map = os.path.join(self.folder, "terrain.tmx")
        self.level = os.path.join(self.folder, "terrain.txt")


class ProjectCommand(Scratch):
    def test_the_command_saves_the_map_first_and_shows_its_output(self):
        command = level_command(self.project)
        self.assertIs(command["enabled"], True)
        self.assertIs(command["saveBeforeExecute"], True)
        self.assertIs(command["showOutput"], True)

    def test_a_saved_map_becomes_the_level_the_converter_writes_for_it(self):
        old = read(self.level)
        # a reader that opened the old level before the command ran
        os.link(self.level, os.path.join(self.dir, "old-level"))
        write(self.map, small_map())
        files = sorted(os.listdir(self.folder))
        done = run_as_tiled(level_command(self.project), self.map, self.project)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(read(self.level), converted(self.map, self.dir))
        self.assertEqual(read(self.level), SMALL_LEVEL)
        self.assertEqual(read(os.path.join(self.dir, "old-level")), old,
                         "the level was written in place, not renamed over")
        self.assertEqual(sorted(os.listdir(self.folder)), files, "a temporary file is left")

    def test_a_refused_map_gives_one_line_and_leaves_the_level(self):
        write(self.map, small_map(flip=True))
        before = os.stat(self.level)
        old = read(self.level)
        done = run_as_tiled(level_command(self.project), self.map, self.project)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertEqual(done.stdout.splitlines(), [
            "level_from_tiled: %s: row 0, column 1: a flipped or rotated tile; the game "
            "shows tiles only as drawn" % self.map])
        self.assertEqual(read(self.level), old)
        # the game reloads the level when it is written or replaced
        after = os.stat(self.level)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns),
                         "the level was written")


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True,
                          timeout=30).stdout.split("\n")


def wait_for(what, probe, seconds=60):
    """probe's first true result within seconds, else the test fails naming what."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError("no %s within %d s" % (what, seconds))


class TiledRunsTheCommand(Scratch):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.environ.get("DISPLAY"), "needs an X display: run it through "
                        "scripts/with-display.sh")
        self.assertIsNotNone(shutil.which("xdotool"), "xdotool is not installed")
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", **self.scratch_home())
        self.tiled = None

    def scratch_home(self):
        """HOME, the XDG folders and TMPDIR in the scratch folder, where Tiled
        keeps its settings, caches and single-instance lock; its settings with
        the news feed and update check off, as this machine has no web."""
        env = {"HOME": os.path.join(self.dir, "home")}
        for name, below in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                            ("XDG_CACHE_HOME", ".cache"), ("XDG_STATE_HOME", ".local/state")):
            env[name] = os.path.join(env["HOME"], below)
        env["XDG_RUNTIME_DIR"] = os.path.join(self.dir, "runtime")
        env["TMPDIR"] = os.path.join(self.dir, "tmp")
        for folder in env.values():
            os.makedirs(folder, mode=0o700)
        settings = os.path.join(env["XDG_CONFIG_HOME"], "mapeditor.org")
        os.makedirs(settings)
        write(os.path.join(settings, "tiled.conf"),
              "[Install]\nDisplayNews=false\nCheckForUpdates=false\n")
        return env

    def start_tiled(self):
        """Tiled started afresh; its main window, given the keyboard focus."""
        self.tiled = subprocess.Popen(["tiled", "--new-instance"], env=self.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_tiled)
        return self.window()

    def stop_tiled(self):
        self.tiled.terminate()
        self.tiled.wait(timeout=30)

    def window(self, *title):
        """Tiled's visible window (whose title matches, if given), given the
        keyboard focus."""
        def found():
            self.assertIsNone(self.tiled.poll(), "Tiled ended")
            return xdotool("search", "--all", "--pid", str(self.tiled.pid), "--onlyvisible",
                           *(("--name",) + title if title else ()))[0]
        window = wait_for("Tiled window titled %r" % (title or "anything",), found)
        xdotool("windowfocus", "--sync", window)
        return window

    def in_file_dialog(self, main, keys, dialog, path, title):
        """keys open the file dialog titled dialog, path is typed into it, and
        main's title then holds title."""
        xdotool("key", *keys)
        self.window("^" + dialog)
        xdotool("type", "--delay", "10", path)
        xdotool("key", "Return")
        wait_for("%r in the title" % title, lambda: title in xdotool("getwindowname", main)[0])
        xdotool("windowfocus", "--sync", main)

    def red_in_status_bar(self, main):
        """The strongly red pixels at the left of main's status bar, where
        Tiled's error count turns red once its console shows an error."""
        shot = os.path.join(self.dir, "tiled.png")
        subprocess.run(["import", "-window", main, shot], check=True, timeout=30)
        count = subprocess.run(
            ["convert", shot, "-gravity", "SouthWest", "-crop", "250x40+0+0", "+repage",
             "-fx", "r>0.7&&g<0.35&&b<0.35", "-format", "%[fx:int(mean*w*h+.5)]", "info:"],
            capture_output=True, text=True, check=True, timeout=30).stdout
        return int(count)

    def test_save_and_the_key_make_the_level_and_a_refusal_leaves_it(self):
        shipped = read(self.level)
        before = os.stat(self.level).st_ino
        refused = os.path.join(self.folder, "refused.tmx")
        write(refused, small_map(flip=True))
        main = self.start_tiled()
        # opening a project closes the maps open before it, so the maps come after
        self.in_file_dialog(main, ["alt+p", "Return"], "Open Project", self.project,
                            "(%s)" % PROJECT_NAME)
        self.in_file_dialog(main, ["ctrl+o"], "Open File", self.map,
                            "terrain.tmx (%s)" % PROJECT_NAME)
        # Select All and Delete clear the map, which is then only in Tiled
        xdotool("key", "ctrl+a", "Delete", KEY)
        wait_for("level renamed over", lambda: os.stat(self.level).st_ino != before)
        cleared = "".join(" ".join("0" for _ in row.split()) + "\n"
                          for row in shipped.splitlines())
        self.assertEqual(read(self.level), cleared)
        self.assertEqual(converted(self.map, self.dir), cleared, "the map was not saved")

        self.in_file_dialog(main, ["ctrl+o"], "Open File", refused,
                            "refused.tmx (%s)" % PROJECT_NAME)
        made = os.stat(self.level)
        self.assertEqual(self.red_in_status_bar(main), 0, "an error before the refusal")
        xdotool("key", KEY)
        wait_for("refusal in Tiled's console", lambda: self.red_in_status_bar(main) > 0)
        after = os.stat(self.level)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (made.st_ino, made.st_mtime_ns),
                         "the refused map touched the level")
        self.assertEqual(read(self.level), cleared)


if __name__ == "__main__":
    unittest.main(verbosity=2)
