#!/usr/bin/python3
"""Writes the game's terrain map from a level drawn in Tiled.

Usage:  /usr/bin/python3 tools/level_from_tiled.py MAP OUT

MAP is a Tiled map (TMX or Tiled JSON; orthogonal; finite or infinite) with
one tile layer, or several of which one is named "terrain", at any depth of
groups (in JSON, as deep as Python's reader goes). Its cells must come from the terrain tileset over dirt.png (embedded
or external, TSX or JSON, at any firstgid), declared as the sheet is: 10
columns, 100 tiles. Tile id c of that tileset becomes map code c, and an
empty cell becomes 0. An infinite map keeps Tiled's origin and reaches as far
right and down as its tiles do; one whose tiles span more than 2^24 cells is
refused. OUT gets one line per map row of space-separated codes.

On bad input it prints one line naming the file (and the cell, where there is
one), exits with status 1 and leaves OUT as it was: the map is written to a
temporary file beside OUT and renamed over it only when complete.
Python 3 standard library only.
"""

import base64
import gzip
import json
import os
import re
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

TERRAIN_IMAGE = "dirt.png"
TERRAIN_COLUMNS = 10         # the sheet is 10 x 10 tiles
TERRAIN_TILES = 100
MAX_CELLS = 1 << 24          # far beyond any level, well within memory
FLIP_BITS = 0xF0000000       # horizontal, vertical, diagonal flips and hex rotation
LAYER_NAME = "terrain"


class LevelError(Exception):
    """Bad input: the file it concerns and what is wrong with it."""

    def __init__(self, path, message):
        super().__init__("%s: %s" % (path, message))


# ---------------------------------------------------------------------------
# Reading files

def read_text(path, what):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        raise LevelError(path, "no such %s file" % what)
    except OSError as e:
        raise LevelError(path, "cannot read the %s: %s" % (what, e.strerror))


def is_json(path, data):
    if path.lower().endswith((".json", ".tmj", ".tsj")):
        return True
    return data.lstrip()[:1] in (b"{", b"[")


def parse_xml(path, data):
    try:
        return ET.fromstring(data)
    except ET.ParseError as e:
        raise LevelError(path, "malformed XML: %s" % e)


def parse_json(path, data):
    try:
        doc = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        raise LevelError(path, "malformed JSON: %s" % e)
    except RecursionError:
        raise LevelError(path, "nested deeper than Python's JSON reader can follow")
    if not isinstance(doc, dict):
        raise LevelError(path, "malformed JSON: the top level is not an object")
    return doc


WHOLE_NUMBER = re.compile(r"\s*[+-]?[0-9]+\s*\Z")


def number(path, value, what):
    """A whole number: a JSON integer (not true or 2.9) or XML text of digits."""
    if isinstance(value, int) and not isinstance(value, bool):
        return value
    if isinstance(value, str) and WHOLE_NUMBER.match(value):
        return int(value)
    raise LevelError(path, "%s is not a whole number: %r" % (what, value))


# ---------------------------------------------------------------------------
# Tilesets: (firstgid, is the terrain tileset, name) per tileset of the map

def tileset_is_terrain(image):
    return image is not None and os.path.basename(image.replace("\\", "/")) == TERRAIN_IMAGE


def tileset(path, firstgid, image, name, columns, tilecount):
    """The map's record of a tileset. A terrain one must declare the sheet's
    grid, or its tile ids would name other places of the sheet than the game
    shows."""
    name = name or "(unnamed)"
    terrain = tileset_is_terrain(image)
    if terrain:
        grid = tuple(None if v is None else number(path, v, "tileset %r's %s" % (name, what))
                     for v, what in ((columns, "columns"), (tilecount, "tilecount")))
        if grid != (TERRAIN_COLUMNS, TERRAIN_TILES):
            said = ["no" if v is None else str(v) for v in grid]
            raise LevelError(path, "tileset %r over %s declares %s columns and %s tiles, not "
                             "the sheet's %d and %d" % (name, TERRAIN_IMAGE, said[0], said[1],
                                                        TERRAIN_COLUMNS, TERRAIN_TILES))
    return firstgid, terrain, name


def xml_tileset(path, element, firstgid):
    image = element.find("image")
    return tileset(path, firstgid, None if image is None else image.get("source"),
                   element.get("name"), element.get("columns"), element.get("tilecount"))


def json_tileset(path, doc, firstgid):
    return tileset(path, firstgid, doc.get("image"), doc.get("name"), doc.get("columns"),
                   doc.get("tilecount"))


def external_tileset(map_path, source, firstgid):
    path = os.path.join(os.path.dirname(map_path), source)
    data = read_text(path, "tileset")
    if is_json(path, data):
        return json_tileset(path, parse_json(path, data), firstgid)
    root = parse_xml(path, data)
    if root.tag != "tileset":
        raise LevelError(path, "not a Tiled tileset")
    return xml_tileset(path, root, firstgid)


def tilesets_of(path, entries):
    """entries: (firstgid text, external source or None, embedded reader)."""
    out = []
    for firstgid, source, embedded in entries:
        gid = number(path, firstgid, "a tileset's firstgid")
        out.append(external_tileset(path, source, gid) if source else embedded(gid))
    return sorted(out)


# ---------------------------------------------------------------------------
# Layer data: a list of (x, y, width, height, gids) blocks

def decode_base64(path, text, compression, layer):
    try:
        raw = base64.b64decode(text.strip(), validate=False)
    except ValueError as e:
        raise LevelError(path, "layer %r: bad base64 data: %s" % (layer, e))
    try:
        if compression == "zlib":
            raw = zlib.decompress(raw)
        elif compression == "gzip":
            raw = gzip.decompress(raw)
        elif compression == "zstd":
            raise LevelError(path, "layer %r is zstd-compressed, which Python's standard "
                             "library cannot read; save it with zlib, gzip or no compression"
                             % layer)
        elif compression:
            raise LevelError(path, "layer %r: unknown compression %r" % (layer, compression))
    except (OSError, zlib.error, EOFError) as e:
        raise LevelError(path, "layer %r: corrupt %s data: %s" % (layer, compression, e))
    if len(raw) % 4:
        raise LevelError(path, "layer %r: base64 data is not a whole number of tiles" % layer)
    return list(struct.unpack("<%dI" % (len(raw) // 4), raw))


def decode_csv(path, text, layer):
    cells = [c.strip() for c in text.replace("\n", ",").split(",")]
    return [number(path, c, "layer %r: a cell" % layer) for c in cells if c]


def xml_data(path, data, layer):
    encoding, compression = data.get("encoding"), data.get("compression")

    def gids(node):
        if encoding == "csv":
            return decode_csv(path, node.text or "", layer)
        if encoding == "base64":
            return decode_base64(path, node.text or "", compression, layer)
        if encoding is None:
            return [number(path, t.get("gid", 0), "layer %r: a cell" % layer)
                    for t in node.findall("tile")]
        raise LevelError(path, "layer %r: unknown encoding %r" % (layer, encoding))

    chunks = data.findall("chunk")
    if not chunks:
        return None, gids(data)
    return [(number(path, c.get("x"), "a chunk's x"), number(path, c.get("y"), "a chunk's y"),
             number(path, c.get("width"), "a chunk's width"),
             number(path, c.get("height"), "a chunk's height"), gids(c)) for c in chunks], None


def json_cells(path, node, layer, encoding, compression):
    data = node.get("data")
    if encoding == "base64":
        if not isinstance(data, str):
            raise LevelError(path, "layer %r: base64 data is not a string" % layer)
        return decode_base64(path, data, compression, layer)
    if not isinstance(data, list):
        raise LevelError(path, "layer %r has no cell data" % layer)
    return [number(path, g, "layer %r: a cell" % layer) for g in data]


def json_data(path, layer_doc, layer):
    encoding, compression = layer_doc.get("encoding", "csv"), layer_doc.get("compression", "")
    if encoding not in ("csv", "base64"):
        raise LevelError(path, "layer %r: unknown encoding %r" % (layer, encoding))
    if "chunks" in layer_doc:
        return [(number(path, c.get("x"), "a chunk's x"), number(path, c.get("y"), "a chunk's y"),
                 number(path, c.get("width"), "a chunk's width"),
                 number(path, c.get("height"), "a chunk's height"),
                 json_cells(path, c, layer, encoding, compression))
                for c in layer_doc["chunks"]], None
    return None, json_cells(path, layer_doc, layer, encoding, compression)


# ---------------------------------------------------------------------------
# Maps

class Layer:
    def __init__(self, name, width, height, chunks, gids):
        self.name, self.width, self.height = name, width, height
        self.chunks, self.gids = chunks, gids


def pick_layer(path, layers):
    if not layers:
        raise LevelError(path, "the map has no tile layer")
    if len(layers) == 1:
        return layers[0]
    named = [l for l in layers if l.name == LAYER_NAME]
    if len(named) != 1:
        raise LevelError(path, "the map has %d tile layers and %s named %r"
                         % (len(layers), "none" if not named else "several", LAYER_NAME))
    return named[0]


def read_tmx(path, data):
    root = parse_xml(path, data)
    if root.tag != "map":
        raise LevelError(path, "not a Tiled map (the root element is <%s>)" % root.tag)
    tilesets = tilesets_of(path, [(t.get("firstgid"), t.get("source"),
                                   lambda gid, t=t: xml_tileset(path, t, gid))
                                  for t in root.findall("tileset")])
    layers = []
    # Groups nest to any depth: a stack of the elements still to visit, in order.
    pending = [root]
    while pending:
        node = pending.pop()
        if node.tag == "layer":
            name = node.get("name", "")
            data = node.find("data")
            if data is None:
                raise LevelError(path, "layer %r has no <data>" % name)
            chunks, gids = xml_data(path, data, name)
            layers.append(Layer(name, number(path, node.get("width"), "a layer's width"),
                                number(path, node.get("height"), "a layer's height"),
                                chunks, gids))
        elif node is root or node.tag == "group":
            pending.extend(reversed(list(node)))
    return root.get("orientation"), tilesets, pick_layer(path, layers)


def read_json_map(path, data):
    doc = parse_json(path, data)
    if doc.get("type", "map") != "map" or "layers" not in doc:
        raise LevelError(path, "not a Tiled map")
    entries = []
    for t in doc.get("tilesets", []):
        entries.append((t.get("firstgid"), t.get("source"),
                        lambda gid, t=t: json_tileset(path, t, gid)))
    tilesets = tilesets_of(path, entries)
    layers = []
    # Groups nest to any depth: a stack of the items still to visit, in order.
    pending = list(reversed(doc["layers"]))
    while pending:
        item = pending.pop()
        if item.get("type") == "tilelayer":
            name = item.get("name", "")
            chunks, gids = json_data(path, item, name)
            layers.append(Layer(name, number(path, item.get("width"), "a layer's width"),
                                number(path, item.get("height"), "a layer's height"),
                                chunks, gids))
        elif item.get("type") == "group":
            pending.extend(reversed(item.get("layers", [])))
    return doc.get("orientation"), tilesets, pick_layer(path, layers)


def layer_grid(path, layer):
    """The layer as rows of gids, cell (0, 0) at the map's origin."""
    if layer.chunks is None:
        if len(layer.gids) != layer.width * layer.height:
            raise LevelError(path, "layer %r holds %d cells, not %d x %d"
                             % (layer.name, len(layer.gids), layer.width, layer.height))
        return [layer.gids[r * layer.width:(r + 1) * layer.width] for r in range(layer.height)]
    # An infinite map: chunks at any place, empty ones too. The level keeps
    # Tiled's origin and reaches as far as the cells that hold tiles.
    tiles = {}
    for x0, y0, w, h, gids in layer.chunks:
        if w < 0 or len(gids) != w * h:
            raise LevelError(path, "a chunk at (%d, %d) holds %d cells, not %d x %d"
                             % (x0, y0, len(gids), w, h))
        for k, gid in enumerate(gids):
            row, col = y0 + k // w, x0 + k % w
            if gid and (row < 0 or col < 0):
                raise LevelError(path, "row %d, column %d: a tile left of or above the "
                                 "map's origin, where the level cannot reach" % (row, col))
            if gid:
                tiles[row, col] = gid
            else:
                tiles.pop((row, col), None)  # a later chunk's empty cell wins, as in Tiled
    width = max([col + 1 for _, col in tiles] + [0])
    height = max([row + 1 for row, _ in tiles] + [0])
    if width * height > MAX_CELLS:
        raise LevelError(path, "the tiles reach %d columns and %d rows from the map's origin, "
                         "more than the %d cells a level may span" % (width, height, MAX_CELLS))
    grid = [[0] * width for _ in range(height)]
    for (row, col), gid in tiles.items():
        grid[row][col] = gid
    return grid


def terrain_codes(path, tilesets, grid):
    terrain = [t for t in tilesets if t[1]]
    if not terrain:
        raise LevelError(path, "no tileset over %s" % TERRAIN_IMAGE)
    rows = []
    for r, line in enumerate(grid):
        row = []
        for c, gid in enumerate(line):
            if gid == 0:
                row.append(0)
                continue
            where = "row %d, column %d: " % (r, c)
            if gid & FLIP_BITS:
                raise LevelError(path, where + "a flipped or rotated tile; the game shows "
                                 "tiles only as drawn")
            owner = None
            for t in tilesets:
                if t[0] <= gid:
                    owner = t
            if owner is None or not owner[1]:
                raise LevelError(path, where + "a tile of %s, not of the terrain tileset"
                                 % ("no tileset" if owner is None else "tileset %r" % owner[2]))
            code = gid - owner[0]
            if code == 0:
                raise LevelError(path, where + "tile 0, which stays unused (code 0 is an "
                                 "empty cell)")
            if code >= TERRAIN_TILES:
                raise LevelError(path, where + "tile %d, past the terrain sheet's %d tiles"
                                 % (code, TERRAIN_TILES))
            row.append(code)
        rows.append(row)
    return rows


def convert(path):
    data = read_text(path, "map")
    reader = read_json_map if is_json(path, data) else read_tmx
    orientation, tilesets, layer = reader(path, data)
    if orientation != "orthogonal":
        raise LevelError(path, "the map is %s, not orthogonal" % orientation)
    return terrain_codes(path, tilesets, layer_grid(path, layer))


def write_atomically(out, rows):
    folder = os.path.dirname(os.path.abspath(out))
    fd, temp = tempfile.mkstemp(prefix=".terrain-", dir=folder)
    try:
        with os.fdopen(fd, "w", newline="\n") as f:
            for row in rows:
                f.write(" ".join(str(v) for v in row) + "\n")
        os.chmod(temp, 0o644)
        os.replace(temp, out)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv):
    if len(argv) != 3:
        print("usage: %s MAP OUT" % os.path.basename(argv[0]), file=sys.stderr)
        return 2
    try:
        rows = convert(argv[1])
    except LevelError as e:
        print("level_from_tiled: %s" % e, file=sys.stderr)
        return 1
    except (AttributeError, KeyError, TypeError, ValueError) as e:
        # a document of the right syntax but not of Tiled's shape
        print("level_from_tiled: %s: malformed map: %s" % (argv[1], e), file=sys.stderr)
        return 1
    try:
        write_atomically(argv[2], rows)
    except OSError as e:
        print("level_from_tiled: %s: cannot write: %s" % (argv[2], e.strerror), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
