#!/usr/bin/python3
"""Writes the game's terrain map from a level drawn in Tiled.

Usage:  /usr/bin/python3 tools/level_from_tiled.py MAP OUT

MAP is a Tiled map (TMX or Tiled JSON; orthogonal; finite or infinite) with
one tile layer, or several of which one is named "terrain", at any depth of
groups (in JSON, as deep as Python's reader goes). Its cells must come from
the terrain tileset over dirt.png (embedded or external, TSX or JSON, at any
firstgid), declared as the sheet is: 10 columns, 100 tiles. Tile id c of that
tileset becomes map code c, and an empty cell becomes 0. An infinite map
keeps Tiled's origin and reaches as far right and down as its tiles do. A
level may span at most 32768 rows, 32768 columns and 2^20 cells, and the map
with its at most 256 tilesets at most 8 MiB of regular files. OUT gets one
line per map row of space-separated codes.

On bad input it prints one line naming the file (and the cell, where there is
one), with every unprintable character of what it quotes written as a Python
escape, exits with status 1 and leaves OUT as it was: the map is written to a
temporary file beside OUT and renamed over it only when complete.
Python 3 standard library only.
"""

import base64
import bisect
import json
import os
import re
import stat
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

TERRAIN_IMAGE = "dirt.png"
TERRAIN_COLUMNS = 10         # the sheet is 10 x 10 tiles
TERRAIN_TILES = 100
# The game keeps positions in single-precision floats, which below 2^20
# world units still resolve 1/16 pixel, fine enough to collide and draw.
# Column j ends at 31.68 j + 32 and row i at 32 i + 32: 32768 of either stays below.
MAX_ROWS = MAX_COLUMNS = 32768
# Every cell may hold a block, and a million blocks (about 600 MB) is the most
# the game is measured to start and play with; it also keeps the written map
# within 3 MiB, at most "99 " a cell.
MAX_CELLS = 1 << 20
# Infinite maps' chunks may reach past the level's edges, but not much further.
MAX_CHUNK_CELLS = 2 * MAX_CELLS
# What the map and its external tilesets may take together: several full-size
# layers as Tiled writes them, while parsing the worst text of that size (XML
# elements nested three bytes each) stays near two seconds and 800 MB.
MAX_READ_BYTES = 8 << 20
MAX_TILESETS = 256           # far more than a level uses; each may be a file to read
FLIP_BITS = 0xF0000000       # horizontal, vertical, diagonal flips and hex rotation
LAYER_NAME = "terrain"


class LevelError(Exception):
    """Bad input: the file it concerns and what is wrong with it."""

    def __init__(self, path, message):
        super().__init__("%s: %s" % (path, message))


# ---------------------------------------------------------------------------
# Reading files

def read_file(path, what, budget):
    """The bytes of a regular file of at most budget bytes. Opened without
    blocking, so a pipe is refused rather than waited on."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except FileNotFoundError:
        raise LevelError(path, "no such %s file" % what)
    except OSError as e:
        raise LevelError(path, "cannot read the %s: %s" % (what, e.strerror))
    with os.fdopen(fd, "rb") as f:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            raise LevelError(path, "the %s is not a regular file" % what)
        try:
            data = f.read(budget + 1)  # one more shows a file that grew past its size
        except OSError as e:
            raise LevelError(path, "cannot read the %s: %s" % (what, e.strerror))
    if len(data) > budget:
        raise LevelError(path, "the %s takes the files read past the %d MiB a map and its "
                         "tilesets may take together" % (what, MAX_READ_BYTES >> 20))
    return data


def is_json(path, data):
    if path.lower().endswith((".json", ".tmj", ".tsj")):
        return True
    return data.lstrip()[:1] in (b"{", b"[")


class NoDoctype(ET.TreeBuilder):
    """Refuses a document type: Tiled never writes one, and its entities could
    expand a small file past any bound."""

    def __init__(self, path):
        super().__init__()
        self.path = path

    def doctype(self, name, pubid, system):
        raise LevelError(self.path, "a DOCTYPE declaration, which Tiled never writes")


def parse_xml(path, data):
    parser = ET.XMLParser(target=NoDoctype(path))
    try:
        parser.feed(data)
        return parser.close()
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


def external_tileset(path, data, firstgid):
    if is_json(path, data):
        return json_tileset(path, parse_json(path, data), firstgid)
    root = parse_xml(path, data)
    if root.tag != "tileset":
        raise LevelError(path, "not a Tiled tileset")
    return xml_tileset(path, root, firstgid)


def tilesets_of(path, items, embedded, budget):
    """items: the map's tileset elements or objects, counted before any is read;
    embedded(path, item, firstgid): the record of one written in the map;
    budget: the bytes the external files may take together."""
    if len(items) > MAX_TILESETS:
        raise LevelError(path, "the map has %d tilesets, more than the %d a map may have"
                         % (len(items), MAX_TILESETS))
    out = []
    for item in items:
        gid = number(path, item.get("firstgid"), "a tileset's firstgid")
        source = item.get("source")
        if not source:
            out.append(embedded(path, item, gid))
            continue
        file = os.path.join(os.path.dirname(path), source)
        data = read_file(file, "tileset", budget)
        budget -= len(data)
        out.append(external_tileset(file, data, gid))
    return sorted(out)


# ---------------------------------------------------------------------------
# Layer data, read only for the layer the level is made of, and never past the
# cells it declares: count is that number of cells.

def too_many(path, layer, what, count):
    return LevelError(path, "layer %r: its %s holds more than the %d cells declared"
                      % (layer, what, count))


def inflate(path, raw, compression, layer, count):
    """raw decompressed, refused as soon as it holds more than count cells."""
    most, out, at, view = 4 * count, bytearray(), 0, memoryview(raw)
    # zlib data is one stream; gzip data may hold several members, padded with
    # zeros at the end
    end = len(raw.rstrip(b"\0")) if compression == "gzip" else 0
    wbits = zlib.MAX_WBITS | (16 if compression == "gzip" else 0)
    while True:
        at = inflate_stream(zlib.decompressobj(wbits), view, at, out, most + 1)
        if len(out) > most:
            raise too_many(path, layer, "%s data" % compression, count)
        if at >= end:
            return bytes(out)


def inflate_stream(stream, raw, at, out, most):
    """Inflates the stream that starts at raw[at] onto out until it ends or out
    holds most bytes, and returns where it ended. Fed in pieces that double, so
    the input copied past a stream's end is never more than the stream itself."""
    piece = 64
    while not stream.eof and len(out) < most:
        if at >= len(raw):
            raise zlib.error("the data ends early")
        fed = raw[at:at + piece]
        out += stream.decompress(fed, most - len(out))
        at += len(fed) - len(stream.unused_data)
        piece *= 2
    return at


def decode_base64(path, text, compression, layer, count):
    try:
        raw = base64.b64decode(text.strip(), validate=False)
    except ValueError as e:
        raise LevelError(path, "layer %r: bad base64 data: %s" % (layer, e))
    if compression == "zstd":
        raise LevelError(path, "layer %r is zstd-compressed, which Python's standard "
                         "library cannot read; save it with zlib, gzip or no compression" % layer)
    if compression not in ("zlib", "gzip", None, ""):
        raise LevelError(path, "layer %r: unknown compression %r" % (layer, compression))
    if compression:
        try:
            raw = inflate(path, raw, compression, layer, count)
        except zlib.error as e:
            raise LevelError(path, "layer %r: corrupt %s data: %s" % (layer, compression, e))
    if len(raw) % 4:
        raise LevelError(path, "layer %r: base64 data is not a whole number of tiles" % layer)
    return list(struct.unpack("<%dI" % (len(raw) // 4), raw))


CSV_CELL = re.compile(r"[^,\n]+")


def decode_csv(path, text, layer, count):
    cells = []
    for match in CSV_CELL.finditer(text):
        cell = match.group().strip()
        if not cell:
            continue
        if len(cells) == count:
            raise too_many(path, layer, "CSV data", count)
        cells.append(number(path, cell, "layer %r: a cell" % layer))
    return cells


def chunk_header(path, chunk):
    return tuple(number(path, chunk.get(k), "a chunk's %s" % k)
                 for k in ("x", "y", "width", "height"))


def xml_data(path, data, layer):
    """(chunks, cells): chunks as (x, y, width, height, read) for an infinite
    map, else None and cells, a read; read(count) gives the cells."""
    encoding, compression = data.get("encoding"), data.get("compression")
    if encoding not in ("csv", "base64", None):
        raise LevelError(path, "layer %r: unknown encoding %r" % (layer, encoding))

    def reader(node):
        def read(count):
            if encoding == "csv":
                return decode_csv(path, node.text or "", layer, count)
            if encoding == "base64":
                return decode_base64(path, node.text or "", compression, layer, count)
            return [number(path, t.get("gid", 0), "layer %r: a cell" % layer)
                    for t in node.findall("tile")]
        return read

    chunks = data.findall("chunk")
    if not chunks:
        return None, reader(data)
    return [chunk_header(path, c) + (reader(c),) for c in chunks], None


def json_cells(path, node, layer, encoding, compression, count):
    data = node.get("data")
    if encoding == "base64":
        if not isinstance(data, str):
            raise LevelError(path, "layer %r: base64 data is not a string" % layer)
        return decode_base64(path, data, compression, layer, count)
    if not isinstance(data, list):
        raise LevelError(path, "layer %r has no cell data" % layer)
    return [number(path, g, "layer %r: a cell" % layer) for g in data]


def json_data(path, layer_doc, layer):
    """As xml_data, for a JSON layer."""
    encoding, compression = layer_doc.get("encoding", "csv"), layer_doc.get("compression", "")
    if encoding not in ("csv", "base64"):
        raise LevelError(path, "layer %r: unknown encoding %r" % (layer, encoding))

    def reader(node):
        return lambda count: json_cells(path, node, layer, encoding, compression, count)

    if "chunks" in layer_doc:
        return [chunk_header(path, c) + (reader(c),) for c in layer_doc["chunks"]], None
    return None, reader(layer_doc)


# ---------------------------------------------------------------------------
# Maps

class Layer:
    def __init__(self, name, width, height, chunks, read):
        self.name, self.width, self.height = name, width, height
        self.chunks, self.read = chunks, read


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
    tilesets = tilesets_of(path, root.findall("tileset"), xml_tileset,
                           MAX_READ_BYTES - len(data))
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
            chunks, read = xml_data(path, data, name)
            layers.append(Layer(name, number(path, node.get("width"), "a layer's width"),
                                number(path, node.get("height"), "a layer's height"),
                                chunks, read))
        elif node is root or node.tag == "group":
            pending.extend(reversed(list(node)))
    return root.get("orientation"), tilesets, pick_layer(path, layers)


def read_json_map(path, data):
    doc = parse_json(path, data)
    if doc.get("type", "map") != "map" or "layers" not in doc:
        raise LevelError(path, "not a Tiled map")
    tilesets = tilesets_of(path, doc.get("tilesets", []), json_tileset,
                           MAX_READ_BYTES - len(data))
    layers = []
    # Groups nest to any depth: a stack of the items still to visit, in order.
    pending = list(reversed(doc["layers"]))
    while pending:
        item = pending.pop()
        if item.get("type") == "tilelayer":
            name = item.get("name", "")
            chunks, read = json_data(path, item, name)
            layers.append(Layer(name, number(path, item.get("width"), "a layer's width"),
                                number(path, item.get("height"), "a layer's height"),
                                chunks, read))
        elif item.get("type") == "group":
            pending.extend(reversed(item.get("layers", [])))
    return doc.get("orientation"), tilesets, pick_layer(path, layers)


# Why a level cannot be larger, for the refusals.
TOO_FAR = "past them the game's float positions are too coarse to collide and draw"
TOO_MANY = "a million blocks is the most the game is measured to hold"


def check_span(path, what, rows, columns):
    """Refuses a level of rows x columns (what names it) that the game cannot hold."""
    for n, most, name in ((rows, MAX_ROWS, "rows"), (columns, MAX_COLUMNS, "columns")):
        if n > most:
            raise LevelError(path, "%s, more than the %d %s a level may have (%s)"
                             % (what, most, name, TOO_FAR))
    if rows * columns > MAX_CELLS:
        raise LevelError(path, "%s, more than the %d cells a level may span (%s)"
                         % (what, MAX_CELLS, TOO_MANY))


def layer_grid(path, layer):
    """The layer as rows of gids, cell (0, 0) at the map's origin."""
    if layer.chunks is None:
        return finite_grid(path, layer)
    # An infinite map: chunks at any place, empty ones too. The level keeps
    # Tiled's origin and reaches as far as the cells that hold tiles.
    tiles = {}
    declared = 0
    for x0, y0, w, h, read in layer.chunks:
        if w < 1 or h < 1:
            raise LevelError(path, "a chunk at (%d, %d) is %d x %d cells" % (x0, y0, w, h))
        declared += w * h
        if declared > MAX_CHUNK_CELLS:
            raise LevelError(path, "the chunks of layer %r declare more than %d cells, "
                             "twice what a level may span" % (layer.name, MAX_CHUNK_CELLS))
        gids = read(w * h)
        if len(gids) != w * h:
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
    height = 1 + max([row for row, _ in tiles], default=-1)
    width = 1 + max([col for _, col in tiles], default=-1)
    limits = ((height, MAX_ROWS, "rows"), (width, MAX_COLUMNS, "columns"))
    for axis, (farthest, most, name) in enumerate(limits):
        if farthest > most:
            row, col = max(tiles, key=lambda cell: cell[axis])  # a tile that reaches farthest
            raise LevelError(path, "row %d, column %d: a tile past the %d %s a level may have "
                             "(%s)" % (row, col, most, name, TOO_FAR))
    check_span(path, "the tiles reach %d rows and %d columns from the map's origin"
               % (height, width), height, width)
    grid = [[0] * width for _ in range(height)]
    for (row, col), gid in tiles.items():
        grid[row][col] = gid
    return grid


def finite_grid(path, layer):
    """A finite layer's rows, its declared size checked before its cells are read."""
    width, height = layer.width, layer.height
    size = "layer %r is %d x %d cells" % (layer.name, width, height)
    if width < 1 or height < 1:
        raise LevelError(path, size + "; both must be positive")
    check_span(path, size, height, width)
    gids = layer.read(width * height)
    if len(gids) != width * height:
        raise LevelError(path, "layer %r holds %d cells, not %d x %d"
                         % (layer.name, len(gids), width, height))
    return [gids[r * width:(r + 1) * width] for r in range(height)]


def terrain_codes(path, tilesets, grid):
    terrain = [t for t in tilesets if t[1]]
    if not terrain:
        raise LevelError(path, "no tileset over %s" % TERRAIN_IMAGE)
    firstgids = [t[0] for t in tilesets]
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
            # the tileset of the greatest firstgid not above gid
            at = bisect.bisect_right(firstgids, gid) - 1
            owner = tilesets[at] if at >= 0 else None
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
    data = read_file(path, "map", MAX_READ_BYTES)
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


def escaped(text):
    """text with each unprintable character written as its Python escape."""
    if text.isprintable():
        return text
    return "".join(c if c.isprintable() else repr(c)[1:-1] for c in text)


def refuse(text):
    """Prints a refusal as one line: names and text from a file may hold line
    ends and terminal controls, which are escaped. Returns the exit status."""
    print("level_from_tiled: %s" % escaped(text), file=sys.stderr)
    return 1


def converted(path):
    """(the level's rows, None), or (None, why the map is refused)."""
    try:
        return convert(path), None
    except MemoryError:
        pass  # first and doing nothing: handling it must not need memory
    except LevelError as e:
        return None, str(e)
    except (AttributeError, KeyError, TypeError, ValueError) as e:
        # a document of the right syntax but not of Tiled's shape
        return None, "%s: malformed map: %s" % (path, e)
    # out of the handler, what the conversion held is free again
    return None, "%s: the map takes more memory than this run may have" % path


def main(argv):
    if len(argv) != 3:
        print("usage: %s MAP OUT" % os.path.basename(argv[0]), file=sys.stderr)
        return 2
    rows, refusal = converted(argv[1])
    if refusal:
        return refuse(refusal)
    try:
        write_atomically(argv[2], rows)
    except OSError as e:
        return refuse("%s: cannot write: %s" % (argv[2], e.strerror))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
