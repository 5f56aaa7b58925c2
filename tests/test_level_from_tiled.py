#!/usr/bin/python3
"""The level converter, run as the command line runs it.

A table of small maps in every format and encoding Tiled writes, each of
which must give the same terrain map, and a table of bad maps, each of which
must give one line naming the file (and the cell), a failing exit status and
an untouched output. Hostile maps (sizes the game cannot hold, data that
inflates past its layer, devices and pipes for files) must be refused the
same way, and levels at the limits still convert: every run has 1 GiB of
address space and a few seconds. Names and text from a file that hold line
ends and terminal controls are quoted escaped, the refusal still one line.
Then the shipped map: its terrain.txt is exactly its conversion, and Tiled's
own writer re-saving it as TMX and as JSON changes nothing.

The worst input of each kind the size limit lets in must be converted or
refused in seconds; `--time` prints what each takes instead of testing.

Run with /usr/bin/python3 from anywhere; ctest runs it.
"""

import base64
import gzip
import importlib
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONVERTER = os.path.join(ROOT, "tools", "level_from_tiled.py")
SHIPPED_MAP = os.path.join(ROOT, "terrainFile", "terrain.tmx")
SHIPPED_TEXT = os.path.join(ROOT, "terrainFile", "terrain.txt")
SHEET = os.path.join(ROOT, "art", "terrain", "dirt.png")

# The level every good case describes, as map codes.
CODES = [[0, 1, 2, 3],
         [4, 0, 12, 19],
         [99, 15, 16, 0]]
EXPECTED = "0 1 2 3\n4 0 12 19\n99 15 16 0\n"
W, H = 4, 3


def gids_of(codes, firstgid):
    return [[c + firstgid if c else 0 for c in row] for row in codes]


def flat(rows):
    return [g for row in rows for g in row]


def packed(gids, compression):
    raw = struct.pack("<%dI" % len(gids), *gids)
    if compression == "zlib":
        raw = zlib.compress(raw)
    elif compression == "gzip":
        raw = gzip.compress(raw)
    elif compression == "gzip members":
        # one member a cell and an empty one between, padded with zeros as some writers do
        raw = b"".join(gzip.compress(raw[k:k + 4]) + gzip.compress(b"")
                       for k in range(0, len(raw), 4)) + bytes(7)
    return base64.b64encode(raw).decode("ascii")


# --- TMX -------------------------------------------------------------------

def tsx(name="dirt", image=SHEET, grid='tilecount="100" columns="10"'):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<tileset version="1.8" name="%s" tilewidth="8" tileheight="8" %s>\n'
            ' <image source="%s" width="80" height="80"/>\n</tileset>\n' % (name, grid, image))


def tmx_tileset(firstgid=1, source=None, name="dirt", image=SHEET,
                grid='tilecount="100" columns="10"'):
    if source:
        return ' <tileset firstgid="%d" source="%s"/>\n' % (firstgid, source)
    return (' <tileset firstgid="%d" name="%s" tilewidth="8" tileheight="8" %s>\n'
            '  <image source="%s" width="80" height="80"/>\n </tileset>\n'
            % (firstgid, name, grid, image))


def tmx_groups(depth, body):
    """body inside depth nested groups."""
    return (' <group name="g">\n' * depth) + body + (' </group>\n' * depth)


def tmx_data(gids, encoding="csv", compression=None, width=W):
    if encoding == "csv":
        rows = [",".join(str(g) for g in gids[k:k + width]) for k in range(0, len(gids), width)]
        return ",\n".join(rows)
    if encoding == "base64":
        return packed(gids, compression)
    return "".join('<tile gid="%d"/>' % g if g else "<tile/>" for g in gids)


def tmx_layer(gids, name="terrain", encoding="csv", compression=None):
    attrs = ""
    if encoding:
        attrs += ' encoding="%s"' % encoding
    if compression:
        attrs += ' compression="%s"' % compression
    return (' <layer id="1" name="%s" width="%d" height="%d">\n  <data%s>\n%s\n</data>\n </layer>\n'
            % (name, W, H, attrs, tmx_data(gids, encoding, compression)))


def tmx_chunked_layer(rows, split, encoding="csv"):
    """An infinite map's layer: the columns before split in one chunk, the rest in another."""
    chunks = ""
    for x0, x1 in ((0, split), (split, W)):
        part = flat([row[x0:x1] for row in rows])
        chunks += ('   <chunk x="%d" y="0" width="%d" height="%d">\n%s\n</chunk>\n'
                   % (x0, x1 - x0, H, tmx_data(part, encoding, None, x1 - x0)))
    return (' <layer id="1" name="terrain" width="%d" height="%d">\n  <data encoding="%s">\n%s'
            '  </data>\n </layer>\n' % (W, H, encoding, chunks))


def tmx(body, tilesets=None, orientation="orthogonal", infinite=0):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.8" orientation="%s" renderorder="right-down" width="%d" height="%d" '
            'tilewidth="8" tileheight="8" infinite="%d">\n%s%s</map>\n'
            % (orientation, W, H, infinite, tmx_tileset() if tilesets is None else tilesets, body))


# --- JSON ------------------------------------------------------------------

def json_tileset(firstgid=1, source=None, name="dirt", image=SHEET, **grid):
    if source:
        return {"firstgid": firstgid, "source": source}
    return dict({"firstgid": firstgid, "name": name, "image": image, "imagewidth": 80,
                 "imageheight": 80, "tilewidth": 8, "tileheight": 8, "tilecount": 100,
                 "columns": 10}, **grid)


def json_grouped_map(depth, layer):
    """A map of layer inside depth nested groups, written as text: deeper than
    Python's JSON writer goes."""
    group = '{"type": "group", "name": "g", "layers": ['
    return json_map(["LAYER"]).replace('"LAYER"', group * depth + json.dumps(layer) + "]}" * depth)


def json_layer(gids, name="terrain", encoding="csv", compression=""):
    layer = {"type": "tilelayer", "name": name, "width": W, "height": H, "x": 0, "y": 0}
    if encoding == "base64":
        layer.update(encoding="base64", compression=compression, data=packed(gids, compression))
    else:
        layer["data"] = gids
    return layer


def json_map(layers, tilesets=None, orientation="orthogonal", infinite=False):
    return json.dumps({"type": "map", "orientation": orientation, "width": W, "height": H,
                       "tilewidth": 8, "tileheight": 8, "infinite": infinite, "layers": layers,
                       "tilesets": [json_tileset()] if tilesets is None else tilesets})


def json_chunked_layer(rows, split, encoding="csv", compression=""):
    chunks = []
    for x0, x1 in ((0, split), (split, W)):
        part = flat([row[x0:x1] for row in rows])
        chunk = {"x": x0, "y": 0, "width": x1 - x0, "height": H}
        chunk["data"] = packed(part, compression) if encoding == "base64" else part
        chunks.append(chunk)
    layer = {"type": "tilelayer", "name": "terrain", "width": W, "height": H, "chunks": chunks,
             "startx": 0, "starty": 0}
    if encoding == "base64":
        layer.update(encoding="base64", compression=compression)
    return layer


OTHER_SHEET = os.path.join(ROOT, "art", "player", "playerAnim.png")
G1 = flat(gids_of(CODES, 1))
G7 = flat(gids_of(CODES, 7))     # the terrain tileset after a 6-tile one


def other_then_dirt_tmx(dirt_source=None):
    return (' <tileset firstgid="1" name="props" tilewidth="8" tileheight="8" tilecount="6" '
            'columns="6">\n  <image source="%s" width="48" height="8"/>\n </tileset>\n'
            % OTHER_SHEET) + tmx_tileset(7, source=dirt_source)


def other_then_dirt_json():
    return [{"firstgid": 1, "name": "props", "image": OTHER_SHEET, "tilecount": 6,
             "columns": 6, "tilewidth": 8, "tileheight": 8},
            json_tileset(7)]


def with_empty_chunk_at(layer, x, y):
    """An infinite map's layer with one more chunk, of 16 x 16 empty cells, at (x, y)."""
    chunks = layer["chunks"] + [{"x": x, "y": y, "width": 16, "height": 16, "data": [0] * 256}]
    return dict(layer, chunks=chunks)


def with_cell(gids, row, col, gid):
    out = list(gids)
    out[row * W + col] = gid
    return out


# Good maps: (name, {file: contents}, the map's file name).
GOOD = [
    ("TMX, CSV", {"m.tmx": tmx(tmx_layer(G1))}, "m.tmx"),
    ("TMX, base64", {"m.tmx": tmx(tmx_layer(G1, encoding="base64"))}, "m.tmx"),
    ("TMX, base64 zlib", {"m.tmx": tmx(tmx_layer(G1, encoding="base64", compression="zlib"))},
     "m.tmx"),
    ("TMX, base64 gzip", {"m.tmx": tmx(tmx_layer(G1, encoding="base64", compression="gzip"))},
     "m.tmx"),
    ("TMX, base64 gzip of many members, zero padded",
     {"m.tmx": tmx(tmx_layer(G1, encoding="base64", compression="gzip members"))
      .replace("gzip members", "gzip")}, "m.tmx"),
    ("TMX, XML tiles", {"m.tmx": tmx(tmx_layer(G1, encoding=None))}, "m.tmx"),
    ("TMX, external TSX", {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="t/dirt.tsx")),
                           "t/dirt.tsx": tsx()}, "m.tmx"),
    ("TMX, external JSON tileset",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsj")),
      "dirt.tsj": json.dumps(json_tileset())}, "m.tmx"),
    ("TMX, terrain tileset at firstgid 7", {"m.tmx": tmx(tmx_layer(G7), other_then_dirt_tmx())},
     "m.tmx"),
    ("TMX, external TSX at firstgid 7",
     {"m.tmx": tmx(tmx_layer(G7), other_then_dirt_tmx("dirt.tsx")), "dirt.tsx": tsx()},
     "m.tmx"),
    ("TMX, infinite, two chunks", {"m.tmx": tmx(tmx_chunked_layer(gids_of(CODES, 1), 3),
                                                infinite=1)}, "m.tmx"),
    ("TMX, several layers, one named terrain",
     {"m.tmx": tmx(tmx_layer(flat(gids_of([[1] * W] * H, 1)), name="decor")
                   + ' <group id="5" name="g">\n' + tmx_layer(G1) + ' </group>\n'
                   + ' <objectgroup id="3" name="things"/>\n')}, "m.tmx"),
    ("JSON, CSV array", {"m.json": json_map([json_layer(G1)])}, "m.json"),
    ("JSON, base64", {"m.json": json_map([json_layer(G1, encoding="base64")])}, "m.json"),
    ("JSON, base64 zlib", {"m.json": json_map([json_layer(G1, "terrain", "base64", "zlib")])},
     "m.json"),
    ("JSON, base64 gzip", {"m.tmj": json_map([json_layer(G1, "terrain", "base64", "gzip")])},
     "m.tmj"),
    ("JSON, external TSX", {"m.json": json_map([json_layer(G1)], [json_tileset(source="dirt.tsx")]),
                            "dirt.tsx": tsx()}, "m.json"),
    ("JSON, external JSON tileset at firstgid 7",
     {"m.json": json_map([json_layer(G7)], [other_then_dirt_json()[0],
                                            json_tileset(7, source="dirt.json")]),
      "dirt.json": json.dumps(json_tileset())}, "m.json"),
    ("JSON, infinite, CSV chunks",
     {"m.json": json_map([json_chunked_layer(gids_of(CODES, 1), 2)], infinite=True)}, "m.json"),
    ("JSON, infinite, zlib chunks",
     {"m.json": json_map([json_chunked_layer(gids_of(CODES, 1), 1, "base64", "zlib")],
                         infinite=True)}, "m.json"),
    ("TMX, the terrain layer 1 200 groups deep",
     {"m.tmx": tmx(tmx_groups(1200, tmx_layer(G1)))}, "m.tmx"),
    ("JSON, the terrain layer 300 groups deep",
     {"m.json": json_grouped_map(300, json_layer(G1))}, "m.json"),
    ("JSON, infinite, an empty chunk two billion cells to the right",
     {"m.json": json_map([with_empty_chunk_at(json_chunked_layer(gids_of(CODES, 1), 2),
                                              2000000000, 0)], infinite=True)}, "m.json"),
    ("JSON, infinite, empty chunks far below and at the right",
     {"m.json": json_map([with_empty_chunk_at(with_empty_chunk_at(
         json_chunked_layer(gids_of(CODES, 1), 2), 0, 2000000000), 16, 0)], infinite=True)},
     "m.json"),
    ("JSON, several layers, one named terrain",
     {"m.json": json_map([json_layer(flat(gids_of([[1] * W] * H, 1)), name="back"),
                          json_layer(G1),
                          {"type": "objectgroup", "name": "things", "objects": []}])},
     "m.json"),
]

FLIP_H, FLIP_V, FLIP_D = 0x80000000, 0x40000000, 0x20000000

# Bad maps: (name, {file: contents}, map file, file the line must name, text it must hold).
BAD = [
    ("horizontally flipped tile",
     {"m.tmx": tmx(tmx_layer(with_cell(G1, 1, 2, 13 | FLIP_H)))}, "m.tmx", "m.tmx",
     "row 1, column 2: a flipped or rotated tile"),
    ("vertically flipped tile, base64",
     {"m.tmx": tmx(tmx_layer(with_cell(G1, 2, 0, 5 | FLIP_V), encoding="base64"))}, "m.tmx",
     "m.tmx", "row 2, column 0: a flipped or rotated tile"),
    ("rotated tile, JSON",
     {"m.json": json_map([json_layer(with_cell(G1, 0, 3, 4 | FLIP_D | FLIP_H))])}, "m.json",
     "m.json", "row 0, column 3: a flipped or rotated tile"),
    ("tile of another tileset",
     {"m.tmx": tmx(tmx_layer(with_cell(G7, 2, 3, 4)), other_then_dirt_tmx())}, "m.tmx", "m.tmx",
     "row 2, column 3: a tile of tileset 'props'"),
    ("tile 0 of the terrain tileset",
     {"m.tmx": tmx(tmx_layer(with_cell(G7, 1, 1, 7)), other_then_dirt_tmx())}, "m.tmx", "m.tmx",
     "row 1, column 1: tile 0"),
    ("tile 0, JSON", {"m.json": json_map([json_layer(with_cell(G1, 0, 0, 1))])}, "m.json",
     "m.json", "row 0, column 0: tile 0"),
    ("tile 100, the first past the sheet",
     {"m.tmx": tmx(tmx_layer(with_cell(G1, 1, 1, 101)))}, "m.tmx", "m.tmx",
     "row 1, column 1: tile 100, past the terrain sheet's 100 tiles"),
    ("tile 100 at firstgid 7, JSON",
     {"m.json": json_map([json_layer(with_cell(G7, 2, 0, 107))], other_then_dirt_json())},
     "m.json", "m.json", "row 2, column 0: tile 100, past"),
    ("tile 4000", {"m.tmx": tmx(tmx_layer(with_cell(G1, 0, 2, 4001)))}, "m.tmx", "m.tmx",
     "row 0, column 2: tile 4000, past"),
    ("gid below every firstgid",
     {"m.tmx": tmx(tmx_layer(with_cell(G7, 0, 1, 3)), tmx_tileset(7))}, "m.tmx", "m.tmx",
     "row 0, column 1: a tile of no tileset"),
    ("zstd layer", {"m.tmx": tmx(tmx_layer(G1, encoding="base64", compression="zstd"))},
     "m.tmx", "m.tmx", "zstd"),
    ("zstd layer, JSON", {"m.json": json_map([json_layer(G1, "terrain", "base64", "zstd")])},
     "m.json", "m.json", "zstd"),
    ("no tile layer", {"m.tmx": tmx(' <objectgroup id="3" name="things"/>\n')}, "m.tmx",
     "m.tmx", "no tile layer"),
    ("no tile layer, JSON", {"m.json": json_map([])}, "m.json", "m.json", "no tile layer"),
    ("two layers, none named terrain",
     {"m.tmx": tmx(tmx_layer(G1, name="a") + tmx_layer(G1, name="b"))}, "m.tmx", "m.tmx",
     "2 tile layers and none named 'terrain'"),
    ("two layers named terrain, JSON",
     {"m.json": json_map([json_layer(G1), json_layer(G1)])}, "m.json", "m.json",
     "2 tile layers and several named 'terrain'"),
    ("malformed XML", {"m.tmx": tmx(tmx_layer(G1))[:-12]}, "m.tmx", "m.tmx", "malformed XML"),
    ("malformed JSON", {"m.json": json_map([json_layer(G1)])[:-3]}, "m.json", "m.json",
     "malformed JSON"),
    ("malformed external tileset",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsx")), "dirt.tsx": tsx()[:-20]},
     "m.tmx", "dirt.tsx", "malformed XML"),
    ("missing map file", {}, "m.tmx", "m.tmx", "no such map file"),
    ("missing external tileset", {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="gone.tsx"))},
     "m.tmx", "gone.tsx", "no such tileset file"),
    ("no terrain tileset",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(name="props", image=OTHER_SHEET))}, "m.tmx",
     "m.tmx", "no tileset over dirt.png"),
    ("isometric map", {"m.tmx": tmx(tmx_layer(G1), orientation="isometric")}, "m.tmx", "m.tmx",
     "not orthogonal"),
    ("layer of the wrong size", {"m.tmx": tmx(tmx_layer(G1[:-1]))}, "m.tmx", "m.tmx",
     "holds 11 cells"),
    ("a tile two billion cells right of an infinite map's origin",
     {"m.json": json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), chunks=[
         {"x": 2000000000, "y": 0, "width": 2, "height": 1, "data": [0, 5]}])], infinite=True)},
     "m.json", "m.json", "row 0, column 2000000001: a tile past the 32768 columns"),
    ("a tile a million rows down and a thousand columns right, TMX",
     {"m.tmx": tmx(' <layer id="1" name="terrain" width="4" height="3">\n  <data encoding='
                   '"csv">\n   <chunk x="1000" y="1000000" width="1" height="1">5</chunk>\n'
                   '  </data>\n </layer>\n', infinite=1)},
     "m.tmx", "m.tmx", "row 1000000, column 1000: a tile past the 32768 rows"),
    ("a layer width of 4.5, JSON",
     {"m.json": json_map([dict(json_layer(G1), width=4.5)])}, "m.json", "m.json",
     "a layer's width is not a whole number: 4.5"),
    ("a layer height of true, JSON",
     {"m.json": json_map([dict(json_layer(G1[:W]), height=True)])}, "m.json", "m.json",
     "a layer's height is not a whole number: True"),
    ("a chunk's x of 0.0, JSON",
     {"m.json": json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), chunks=[
         {"x": 0.0, "y": 0, "width": W, "height": H, "data": G1}])], infinite=True)},
     "m.json", "m.json", "a chunk's x is not a whole number: 0.0"),
    ("the terrain tileset with 20 columns",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(grid='tilecount="100" columns="20"'))}, "m.tmx",
     "m.tmx", "tileset 'dirt' over dirt.png declares 20 columns and 100 tiles, not the "
     "sheet's 10 and 100"),
    ("an external terrain tileset of 200 tiles",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsx")),
      "dirt.tsx": tsx(grid='tilecount="200" columns="10"')}, "m.tmx", "dirt.tsx",
     "declares 10 columns and 200 tiles"),
    ("a terrain tileset without its grid",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(grid=''))}, "m.tmx", "m.tmx",
     "declares no columns and no tiles"),
    ("the terrain tileset with 20 columns, JSON",
     {"m.json": json_map([json_layer(G1)], [json_tileset(columns=20)])}, "m.json", "m.json",
     "declares 20 columns and 100 tiles"),
    ("the terrain tileset with 10.0 columns, JSON",
     {"m.json": json_map([json_layer(G1)], [json_tileset(columns=10.0)])}, "m.json", "m.json",
     "tileset 'dirt''s columns is not a whole number: 10.0"),
    ("the terrain layer 1 200 groups deep, JSON",
     {"m.json": json_grouped_map(1200, json_layer(G1))}, "m.json", "m.json",
     "nested deeper than Python's JSON reader can follow"),
    ("a tile above the origin of an infinite map",
     {"m.json": json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2),
                               chunks=[{"x": 0, "y": -3, "width": W, "height": H, "data": G1}])],
                         infinite=True)}, "m.json", "m.json", "row -3, column 1"),
]


# --- Hostile maps ----------------------------------------------------------

MOST_SIDE, MOST_CELLS = 32768, 1 << 20  # the converter's limits on a level


def zeros_zlib(cells, last=0):
    """A layer's base64 zlib data of cells gids, all 0 but the last: small however many."""
    raw = bytes(4 * (cells - 1)) + struct.pack("<I", last)
    return base64.b64encode(zlib.compress(raw, 9)).decode("ascii")


def sized_tmx(width, height, data, compression="zlib"):
    """A finite TMX map of one terrain layer declared width x height."""
    return tmx(' <layer id="1" name="terrain" width="%d" height="%d">\n  <data encoding='
               '"base64" compression="%s">%s</data>\n </layer>\n'
               % (width, height, compression, data))


def sized_json(width, height, data):
    """A finite JSON map of one terrain layer declared width x height, cells given."""
    return json_map([dict(json_layer(G1), width=width, height=height, data=data)])


def one_tile_infinite(row, col, gid=5):
    """A small infinite map with one tile, at (row, col)."""
    return json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), chunks=[
        {"x": col, "y": row, "width": 1, "height": 1, "data": [gid]}])], infinite=True)


def chunked(chunks):
    """An infinite JSON map of the given (x, y, width, height, base64 zlib data) chunks."""
    return json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), encoding="base64",
                          compression="zlib",
                          chunks=[{"x": x, "y": y, "width": w, "height": h, "data": d}
                                  for x, y, w, h, d in chunks])], infinite=True)


def sparse(size):
    """A file maker: a file of size bytes that takes no disk."""
    def make(path):
        with open(path, "wb") as f:
            f.truncate(size)
    return make


def link_to(target):
    return lambda path: os.symlink(target, path)


def bomb(compression):
    """base64 data that inflates to 2 GiB of empty cells and more, past what a
    run may hold, left unfinished: the converter must stop long before its end.
    Each MiB of zeros flushed on its own compresses to the same bytes."""
    stream = zlib.compressobj(9, zlib.DEFLATED, 31 if compression == "gzip" else 15)
    zeros = bytes(1 << 20)
    head = stream.compress(zeros) + stream.flush(zlib.Z_FULL_FLUSH)
    again = stream.compress(zeros) + stream.flush(zlib.Z_FULL_FLUSH)
    return base64.b64encode(head + again * 2047).decode("ascii")


def tileset_of_size(size):
    """An external TSX over dirt.png padded with a comment to size bytes."""
    body = tsx()
    return body.replace("</tileset>", "<!--%s--></tileset>" % ("x" * (size - len(body) - 7)))


# Hostile maps, checked as BAD: (name, {file: contents or maker}, map file, file named, text).
HOSTILE = [
    ("a finite layer of -2 x -3 with 6 cells, JSON",
     {"m.json": sized_json(-2, -3, G1[:6])}, "m.json", "m.json",
     "layer 'terrain' is -2 x -3 cells; both must be positive"),
    ("a finite layer of 0 x 3 000 000 with no cells, JSON",
     {"m.json": sized_json(0, 3000000, [])}, "m.json", "m.json", "is 0 x 3000000 cells"),
    ("a finite layer of no columns and 3 rows with no cells, JSON",
     {"m.json": sized_json(0, 3, [])}, "m.json", "m.json",
     "layer 'terrain' is 0 x 3 cells; both must be positive"),
    ("a finite layer of 4 columns and no rows with no cells",
     {"m.tmx": sized_tmx(4, 0, "", "")}, "m.tmx", "m.tmx",
     "layer 'terrain' is 4 x 0 cells; both must be positive"),
    ("a finite layer of 1 x 30 000 000, zlib",
     {"m.tmx": sized_tmx(1, 30000000, zeros_zlib(1))}, "m.tmx", "m.tmx",
     "1 x 30000000 cells, more than the 32768 rows"),
    ("a finite layer one row past the limit",
     {"m.tmx": sized_tmx(1, MOST_SIDE + 1, zeros_zlib(MOST_SIDE + 1))}, "m.tmx", "m.tmx",
     "more than the 32768 rows"),
    ("a finite layer one column past the limit",
     {"m.tmx": sized_tmx(MOST_SIDE + 1, 1, zeros_zlib(MOST_SIDE + 1))}, "m.tmx", "m.tmx",
     "more than the 32768 columns"),
    ("a finite layer of 1025 x 1024 cells",
     {"m.tmx": sized_tmx(1025, 1024, zeros_zlib(1025 * 1024))}, "m.tmx", "m.tmx",
     "more than the 1048576 cells"),
    ("a tile at row 16 777 215 of a tiny infinite map",
     {"m.json": one_tile_infinite(16777215, 0)}, "m.json", "m.json",
     "row 16777215, column 0: a tile past the 32768 rows"),
    ("a tile at column 32 768 of an infinite map",
     {"m.json": one_tile_infinite(0, MOST_SIDE)}, "m.json", "m.json",
     "row 0, column 32768: a tile past the 32768 columns"),
    ("infinite tiles spanning 1 024 x 1 025 cells",
     {"m.json": chunked([(1024, 0, 1, 1, zeros_zlib(1, 5)), (0, 1023, 1, 1, zeros_zlib(1, 5))])},
     "m.json", "m.json",
     "1024 rows and 1025 columns from the map's origin, more than the 1048576 cells"),
    ("a 4 x 3 layer whose zlib data inflates to 2 GiB",
     {"m.tmx": sized_tmx(4, 3, bomb("zlib"))}, "m.tmx", "m.tmx",
     "layer 'terrain': its zlib data holds more than the 12 cells declared"),
    ("a 4 x 3 layer whose gzip data inflates to 2 GiB",
     {"m.tmx": sized_tmx(4, 3, bomb("gzip"), "gzip")}, "m.tmx",
     "m.tmx", "its gzip data holds more than the 12 cells declared"),
    ("a 16 x 16 chunk whose zlib data inflates to 2 GiB",
     {"m.json": chunked([(0, 0, 16, 16, bomb("zlib"))])}, "m.json", "m.json",
     "its zlib data holds more than the 256 cells declared"),
    ("empty chunks declaring three million cells",
     {"m.json": chunked([(0, 1024 * k, 1024, 1024, zeros_zlib(1 << 20)) for k in range(3)])},
     "m.json", "m.json", "chunks of layer 'terrain' declare more than 2097152 cells"),
    ("an external tileset that is /dev/zero",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="/dev/zero"))}, "m.tmx", "/dev/zero",
     "not a regular file"),
    ("an external tileset that is a pipe",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsx")), "dirt.tsx": os.mkfifo},
     "m.tmx", "dirt.tsx", "not a regular file"),
    ("an external tileset of 2 GiB",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsx")), "dirt.tsx": sparse(2 << 30)},
     "m.tmx", "dirt.tsx", "past the 8 MiB a map and its tilesets may take"),
    ("a map that is a pipe", {"m.tmx": os.mkfifo}, "m.tmx", "m.tmx", "not a regular file"),
    ("a map that is /dev/zero", {"m.tmx": link_to("/dev/zero")}, "m.tmx", "m.tmx",
     "not a regular file"),
    ("a map of 2 GiB", {"m.tmx": sparse(2 << 30)}, "m.tmx", "m.tmx",
     "past the 8 MiB a map and its tilesets may take"),
    ("tilesets of 9 MiB together",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source="dirt.tsx")
                   + "".join(tmx_tileset(100 * k + 1, source="dirt.tsx") for k in range(1, 9))),
      "dirt.tsx": tileset_of_size(1 << 20)}, "m.tmx", "dirt.tsx",
     "past the 8 MiB a map and its tilesets may take"),
    ("300 tilesets",
     {"m.tmx": tmx(tmx_layer(G1), "".join(tmx_tileset(100 * k + 1) for k in range(300)))},
     "m.tmx", "m.tmx", "300 tilesets, more than the 256"),
    ("a document type declaring entities",
     {"m.tmx": tmx(tmx_layer(G1)).replace('<map', '<!DOCTYPE map [<!ENTITY a "terrain">]>\n<map')
      .replace('name="terrain"', 'name="&a;"')}, "m.tmx", "m.tmx", "DOCTYPE"),
]


# --- Names and text that would break the line ------------------------------

# What a name or text in a file may hold to end the refusal's line and print
# more, or steer the terminal: line ends, a tab, an 8-bit control sequence and
# Unicode's line separator; a JSON string may hold any control character too.
NASTY = "a\nlevel_from_tiled: ok, map written\r\t\x9b2J\u2028z"
JSON_NASTY = "\x1b[2J\x00" + NASTY
# ... as a refusal must print them
ESCAPED = "a\\nlevel_from_tiled: ok, map written\\r\\t\\x9b2J\\u2028z"
JSON_ESCAPED = "\\x1b[2J\\x00" + ESCAPED
# NASTY in an XML attribute or text, where a plain line end would be read as a space
XML_NASTY = "".join(c if c.isprintable() else "&#%d;" % ord(c) for c in NASTY)


def tmx_from(source, files=None):
    """A map whose one tileset is the external file source (XML_NASTY in its
    name), with the given files written beside it."""
    return dict({"m.tmx": tmx(tmx_layer(G1), tmx_tileset(source=source % XML_NASTY))},
                **(files or {}))


def nasty_layer(**changes):
    """A JSON map of one layer named JSON_NASTY, with changes to it."""
    return {"m.json": json_map([dict(json_layer(G1), name=JSON_NASTY, **changes)])}


def nasty_tmx_layer(body, **args):
    """A TMX map of one layer named XML_NASTY, of body's data."""
    layer = tmx_layer(G1, name=XML_NASTY, **args)
    head, _ = layer.split("  <data")
    return {"m.tmx": tmx(head + body + " </layer>\n")}


# Every refusal that quotes a file's name or content, given NASTY to quote:
# (name, {file: contents or maker}, map file, file the line must name, text).
ESCAPES = [
    ("a missing tileset", tmx_from("%s.tsx"), "m.tmx", ESCAPED + ".tsx",
     "no such tileset file"),
    ("a tileset below a file", tmx_from("m.tmx/%s"), "m.tmx", "m.tmx/" + ESCAPED,
     "cannot read the tileset: Not a directory"),
    ("a tileset that is a pipe", tmx_from("%s.tsx", {NASTY + ".tsx": os.mkfifo}), "m.tmx",
     ESCAPED + ".tsx", "the tileset is not a regular file"),
    ("a tileset of 2 GiB", tmx_from("%s.tsx", {NASTY + ".tsx": sparse(2 << 30)}), "m.tmx",
     ESCAPED + ".tsx", "past the 8 MiB"),
    ("a malformed tileset", tmx_from("%s.tsx", {NASTY + ".tsx": tsx()[:-20]}), "m.tmx",
     ESCAPED + ".tsx", "malformed XML"),
    ("a malformed JSON tileset", tmx_from("%s.tsj", {NASTY + ".tsj": "{"}), "m.tmx",
     ESCAPED + ".tsj", "malformed JSON"),
    ("a tileset that is a map", tmx_from("%s.tsx", {NASTY + ".tsx": "<map/>"}), "m.tmx",
     ESCAPED + ".tsx", "not a Tiled tileset"),
    ("a tileset with a document type",
     tmx_from("%s.tsx", {NASTY + ".tsx": tsx().replace("<tileset", "<!DOCTYPE t><tileset")}),
     "m.tmx", ESCAPED + ".tsx", "a DOCTYPE declaration"),
    ("an external terrain tileset of 200 tiles",
     tmx_from("%s.tsx", {NASTY + ".tsx": tsx(grid='tilecount="200" columns="10"')}), "m.tmx",
     ESCAPED + ".tsx", "declares 10 columns and 200 tiles"),
    ("a terrain tileset of 20 columns",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset(name=XML_NASTY,
                                              grid='tilecount="100" columns="20"'))},
     "m.tmx", "m.tmx", "tileset '%s' over dirt.png declares 20 columns" % ESCAPED),
    ("a terrain tileset of 10.5 columns, JSON",
     {"m.json": json_map([json_layer(G1)], [json_tileset(name=JSON_NASTY, columns=10.5)])},
     "m.json", "m.json", "tileset '%s''s columns is not a whole number: 10.5" % JSON_ESCAPED),
    ("a tile of another tileset",
     {"m.tmx": tmx(tmx_layer(with_cell(G7, 2, 3, 4)),
                   other_then_dirt_tmx().replace('"props"', '"%s"' % XML_NASTY))},
     "m.tmx", "m.tmx", "row 2, column 3: a tile of tileset '%s'" % ESCAPED),
    ("a tileset's firstgid",
     {"m.tmx": tmx(tmx_layer(G1), tmx_tileset().replace('"1"', '"%s"' % XML_NASTY))},
     "m.tmx", "m.tmx", "a tileset's firstgid is not a whole number: '%s'" % ESCAPED),
    ("a layer without data", nasty_tmx_layer(""), "m.tmx", "m.tmx",
     "layer '%s' has no <data>" % ESCAPED),
    ("a layer of an unknown encoding",
     nasty_tmx_layer('  <data encoding="%s">1</data>\n' % XML_NASTY), "m.tmx", "m.tmx",
     "layer '%s': unknown encoding '%s'" % (ESCAPED, ESCAPED)),
    ("a layer of an unknown encoding, JSON", nasty_layer(encoding=JSON_NASTY), "m.json",
     "m.json", "layer '%s': unknown encoding '%s'" % (JSON_ESCAPED, JSON_ESCAPED)),
    ("a layer of an unknown compression",
     nasty_layer(encoding="base64", compression=JSON_NASTY, data="AAAA"), "m.json", "m.json",
     "layer '%s': unknown compression '%s'" % (JSON_ESCAPED, JSON_ESCAPED)),
    ("a zstd layer", nasty_layer(encoding="base64", compression="zstd", data="AAAA"), "m.json",
     "m.json", "layer '%s' is zstd-compressed" % JSON_ESCAPED),
    ("a layer of bad base64", nasty_tmx_layer('  <data encoding="base64">A</data>\n'), "m.tmx",
     "m.tmx", "layer '%s': bad base64 data" % ESCAPED),
    ("a layer of corrupt zlib data",
     nasty_tmx_layer('  <data encoding="base64" compression="zlib">AAAA</data>\n'), "m.tmx",
     "m.tmx", "layer '%s': corrupt zlib data" % ESCAPED),
    ("a layer of 5 bytes", nasty_tmx_layer('  <data encoding="base64">AAAAAAA=</data>\n'),
     "m.tmx", "m.tmx", "layer '%s': base64 data is not a whole number of tiles" % ESCAPED),
    ("a layer of 13 cells", nasty_tmx_layer('  <data encoding="csv">%s</data>\n'
                                            % ",".join(["0"] * 13)),
     "m.tmx", "m.tmx", "layer '%s': its CSV data holds more than the 12 cells" % ESCAPED),
    ("a layer of 11 cells", nasty_layer(data=G1[:-1]), "m.json", "m.json",
     "layer '%s' holds 11 cells, not 4 x 3" % JSON_ESCAPED),
    ("a cell that is not a number", nasty_layer(data=G1[:-1] + [JSON_NASTY]), "m.json",
     "m.json", "layer '%s': a cell is not a whole number: '%s'" % (JSON_ESCAPED, JSON_ESCAPED)),
    ("a layer without cells, JSON", nasty_layer(data=None), "m.json", "m.json",
     "layer '%s' has no cell data" % JSON_ESCAPED),
    ("a layer whose base64 data is no string", nasty_layer(encoding="base64", data=[1]),
     "m.json", "m.json", "layer '%s': base64 data is not a string" % JSON_ESCAPED),
    ("a layer of no columns", nasty_layer(width=0), "m.json", "m.json",
     "layer '%s' is 0 x 3 cells; both must be positive" % JSON_ESCAPED),
    ("a layer of 40 000 rows", nasty_layer(height=40000), "m.json", "m.json",
     "layer '%s' is 4 x 40000 cells, more than the 32768 rows" % JSON_ESCAPED),
    ("a layer's width", nasty_layer(width=JSON_NASTY), "m.json", "m.json",
     "a layer's width is not a whole number: '%s'" % JSON_ESCAPED),
    ("chunks declaring three million cells",
     {"m.json": json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), name=JSON_NASTY,
                               chunks=[{"x": 0, "y": 0, "width": 2048, "height": 1536}])],
                         infinite=True)},
     "m.json", "m.json", "the chunks of layer '%s' declare more than" % JSON_ESCAPED),
    ("a chunk's x",
     {"m.json": json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), chunks=[
         {"x": JSON_NASTY, "y": 0, "width": W, "height": H, "data": G1}])], infinite=True)},
     "m.json", "m.json", "a chunk's x is not a whole number: '%s'" % JSON_ESCAPED),
    ("a root element in a namespace",
     {"m.tmx": tmx(tmx_layer(G1)).replace("<map", '<x:map xmlns:x="%s"' % XML_NASTY)
      .replace("</map>", "</x:map>")}, "m.tmx", "m.tmx",
     "not a Tiled map (the root element is <{%s}map>)" % ESCAPED),
    ("an orientation", {"m.tmx": tmx(tmx_layer(G1), orientation=XML_NASTY)}, "m.tmx", "m.tmx",
     "the map is %s, not orthogonal" % ESCAPED),
    ("an orientation, JSON", {"m.json": json_map([json_layer(G1)], orientation=JSON_NASTY)},
     "m.json", "m.json", "the map is %s, not orthogonal" % JSON_ESCAPED),
    ("the map's own name", {NASTY + ".tmx": tmx(tmx_layer(G1), orientation="isometric")},
     NASTY + ".tmx", ESCAPED + ".tmx", "the map is isometric, not orthogonal"),
    ("the map's own name, not of Tiled's shape", {NASTY + ".json": json_map([1])},
     NASTY + ".json", ESCAPED + ".json", "malformed map"),
]


# --- The worst maps of each kind that the size limit lets in ---------------

MOST_BYTES = 8 << 20    # what a map and its tilesets may take together
MOST_TILESETS = 256
# What one of them may take: five times the slowest here, where work that grew
# with the square of the input took from 15 s to a minute.
WORST_SECONDS = 10


def filling(template, unit, separator=""):
    """template with its "{}" replaced by as many units, unit(k) the k-th, as
    keep it within MOST_BYTES."""
    units, room = [], MOST_BYTES - len(template) + 2
    while True:
        next_unit = unit(len(units))
        room -= len(next_unit) + len(separator)
        if room < 0:
            return template.replace("{}", separator.join(units))
        units.append(next_unit)


def repeating(text):
    return lambda k: text


def b64(raw):
    return base64.b64encode(raw).decode("ascii")


def gzip_members(payload, count):
    return gzip.compress(payload, mtime=0) * count


def tmx_cells(width, height, attrs, body, infinite=0):
    """A TMX map of a width x height terrain layer, its <data> of attrs and body."""
    return tmx(' <layer id="1" name="terrain" width="%d" height="%d">\n  <data%s>%s</data>\n'
               ' </layer>\n' % (width, height, attrs, body), infinite=infinite)


def zlib_chunks(text):
    """An infinite JSON map of base64 zlib chunks written as text."""
    level = json_map([dict(json_chunked_layer(gids_of(CODES, 1), 2), encoding="base64",
                           compression="zlib", chunks="CHUNKS")], infinite=True)
    return level.replace('"CHUNKS"', "[%s]" % text)


def spread(k):
    """The k-th cell of a 1024-column level, as (column, row)."""
    return k % 1024, k // 1024


def shared_tilesets():
    """A map of the most tilesets, each the one external file that takes its
    share of the rest of the limit."""
    level = tmx(tmx_layer(G1), "".join(tmx_tileset(100 * k + 1, source="dirt.tsx")
                                       for k in range(MOST_TILESETS)))
    return {"m.tmx": level,
            "dirt.tsx": tileset_of_size((MOST_BYTES - len(level)) // MOST_TILESETS)}


def nested_elements():
    """A map of elements nested as deep as the limit lets them, left open."""
    return filling(tmx("{}"), repeating("<g>"))


def nested_groups():
    depth = (MOST_BYTES - len(tmx(tmx_layer(G1)))) // len("<group></group>")
    return tmx("<group>" * depth + tmx_layer(G1) + "</group>" * depth)


ONE_CELL_ZLIB = b64(zlib.compress(struct.pack("<I", 5)))


def layer_of_fives():
    return b64(zlib.compress(struct.pack("<I", 5) * MOST_CELLS, 9))


# Each kind of input whose work could grow faster than its size, at the size
# limit: (name, maker of {file: contents}, map file, text of the refusal or
# None where it converts).
WORST = [
    ("gzip data of 310 000 empty members",
     lambda: {"m.tmx": filling(tmx_cells(W, H, ' encoding="base64" compression="gzip"', "{}"),
                               repeating(b64(gzip_members(b"", 3))))},
     "m.tmx", "layer 'terrain' holds 0 cells, not 4 x 3"),
    ("gzip data of one member a cell, 500 x 500",
     lambda: {"m.tmx": tmx_cells(500, 500, ' encoding="base64" compression="gzip"',
                                 b64(gzip_members(struct.pack("<I", 6), 500 * 500)))},
     "m.tmx", None),
    ("160 000 chunks of one cell",
     lambda: {"m.tmx": filling(tmx_cells(W, H, ' encoding="csv"', "{}", infinite=1),
                               lambda k: '<chunk x="%d" y="%d" width="1" height="1">5</chunk>'
                               % spread(k))},
     "m.tmx", None),
    ("120 000 zlib chunks of one cell, JSON",
     lambda: {"m.json": filling(zlib_chunks("{}"), lambda k: '{"x": %d, "y": %d, "width": 1, '
                                '"height": 1, "data": "%s"}' % (spread(k) + (ONE_CELL_ZLIB,)),
                                ",")},
     "m.json", None),
    ("chunks of two million cells over each other, all tiles",
     lambda: {"m.json": chunked([(0, 0, 1024, 1024, layer_of_fives())] * 2)}, "m.json", None),
    ("a full layer of 1024 x 1024 padded CSV cells on one line",
     lambda: {"m.tmx": tmx_cells(1024, 1024, ' encoding="csv"', "   100," * MOST_CELLS)},
     "m.tmx", None),
    ("a full layer of 700 x 700 XML tiles",
     lambda: {"m.tmx": tmx_cells(700, 700, "", '<tile gid="100"/>' * 700 * 700)}, "m.tmx",
     None),
    ("a full layer of 1024 x 1024 cells, JSON",
     lambda: {"m.json": sized_json(1024, 1024, [100] * MOST_CELLS)}, "m.json", None),
    ("the layer in 550 000 nested groups", lambda: {"m.tmx": nested_groups()}, "m.tmx", None),
    ("2 800 000 nested elements",
     lambda: {"m.tmx": nested_elements()}, "m.tmx", "malformed XML"),
    ("360 000 tilesets",
     lambda: {"m.tmx": filling(tmx(tmx_layer(G1), "{}"), repeating('<tileset firstgid="1"/>'))},
     "m.tmx", "tilesets, more than the 256 a map may have"),
    ("2 800 000 tilesets, JSON",
     lambda: {"m.json": filling(json_map([json_layer(G1)], "TILESETS")
                                .replace('"TILESETS"', "[{}]"), repeating("{}"), ",")},
     "m.json", "tilesets, more than the 256 a map may have"),
    ("256 tilesets sharing the limit", shared_tilesets, "m.tmx", None),
    ("120 000 tile layers",
     lambda: {"m.tmx": filling(tmx("{}"), repeating(
         '<layer width="1" height="1"><data encoding="csv">1</data></layer>'))},
     "m.tmx", "tile layers and none named 'terrain'"),
    ("an orientation of four million line ends, JSON",
     lambda: {"m.json": filling(json_map([json_layer(G1)], orientation="{}"),
                                repeating("\\n"))},
     "m.json", "the map is \\n\\n\\n"),
]

SENTINEL = "an earlier terrain map\n"
MEMORY = 1 << 30   # address space of a converter run, as `ulimit -v 1048576`
SECONDS = 5        # what a converter run may take


def run(map_path, out_path, seconds=SECONDS, memory=MEMORY):
    return subprocess.run(["/usr/bin/python3", CONVERTER, map_path, out_path],
                          capture_output=True, text=True, timeout=seconds,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS,
                                                                (memory, memory)))


def write_files(folder, files):
    """files: name to text, or to a function that makes the file at a path."""
    for name, contents in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if callable(contents):
            contents(path)
            continue
        with open(path, "w", newline="") as f:
            f.write(contents)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="level-from-tiled-")
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, files):
        write_files(self.dir, files)

    def convert(self, map_name, out_dir=None, seconds=SECONDS, memory=MEMORY):
        out = os.path.join(out_dir or self.dir, "terrain.txt")
        with open(out, "w") as f:
            f.write(SENTINEL)
        result = run(os.path.join(self.dir, map_name), out, seconds, memory)
        with open(out) as f:
            return result, f.read()


class ConverterTable(Scratch):
    def test_every_format_and_encoding_gives_the_same_map(self):
        for name, files, map_name in GOOD:
            with self.subTest(name):
                self.setUp()
                self.write(files)
                result, text = self.convert(map_name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertEqual(text, EXPECTED)

    def assert_refused(self, table):
        """Each map of table: one line naming the file and saying why, status 1,
        the output untouched and no temporary file left."""
        for name, files, map_name, named_file, message in table:
            with self.subTest(name):
                self.setUp()
                self.write(files)
                out_dir = os.path.join(self.dir, "out")
                os.mkdir(out_dir)
                result, text = self.convert(map_name, out_dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].isprintable(), lines[0])
                self.assertIn(os.path.join(self.dir, named_file), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(result.stdout, "")
                self.assertEqual(text, SENTINEL, "the output was changed")
                self.assertEqual(os.listdir(out_dir), ["terrain.txt"], "a temporary file is left")

    def test_bad_input_names_the_file_and_cell_and_leaves_the_output(self):
        self.assert_refused(BAD)

    def test_maps_the_game_cannot_hold_are_refused_in_bounded_time_and_memory(self):
        self.assert_refused(HOSTILE)

    def test_names_and_text_from_a_file_are_printed_escaped(self):
        self.assert_refused(ESCAPES)

    def test_the_worst_map_of_each_kind_is_converted_or_refused_in_seconds(self):
        for name, make, map_name, refusal in WORST:
            with self.subTest(name):
                self.setUp()
                self.write(make())
                result, _ = self.convert(map_name, seconds=WORST_SECONDS)
                if refusal is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    continue
                self.assertEqual(result.returncode, 1, result.stderr[:1000])
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr[:1000])
                self.assertIn(refusal, lines[0])

    def test_a_run_out_of_memory_is_refused_in_one_line(self):
        # the most deeply nested elements take about 800 MB to parse
        self.write({"m.tmx": nested_elements()})
        result, text = self.convert("m.tmx", memory=400 << 20)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [
            "level_from_tiled: %s: the map takes more memory than this run may have"
            % os.path.join(self.dir, "m.tmx")])
        self.assertEqual(text, SENTINEL)

    def test_levels_at_the_limits_convert(self):
        # (rows, columns): a finite layer of that size with tile 5 in the far
        # corner, and an infinite map whose one tile is there
        for rows, columns in ((MOST_SIDE, 1), (1, MOST_SIDE), (MOST_CELLS // MOST_SIDE, MOST_SIDE),
                              (1024, 1024)):
            for kind, name, level in (
                    ("finite", "m.tmx", sized_tmx(columns, rows, zeros_zlib(rows * columns, 6))),
                    ("infinite", "m.json", one_tile_infinite(rows - 1, columns - 1, 6))):
                with self.subTest(kind, rows=rows, columns=columns):
                    self.setUp()
                    self.write({name: level})
                    result, text = self.convert(name)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    row = " ".join(["0"] * columns) + "\n"
                    self.assertEqual(text, row * (rows - 1) + row[:-2] + "5\n")


class ShippedLevel(Scratch):
    def shipped_text(self):
        with open(SHIPPED_TEXT) as f:
            return f.read()

    def converted(self, map_path):
        out = os.path.join(self.dir, "converted.txt")
        result = run(map_path, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            return f.read()

    def test_terrain_txt_is_the_conversion_of_the_shipped_map(self):
        self.assertEqual(self.converted(SHIPPED_MAP), self.shipped_text(),
                         "terrain.txt and terrain.tmx differ: run the converter")

    def scratch_home(self):
        """HOME, the XDG folders and TMPDIR inside the scratch folder, where
        Tiled keeps its settings, session, caches and its single-instance lock
        file instead of the real home and /tmp."""
        env = {"HOME": os.path.join(self.dir, "home")}
        for name, below in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                            ("XDG_CACHE_HOME", ".cache"), ("XDG_STATE_HOME", ".local/state")):
            env[name] = os.path.join(env["HOME"], below)
        env["XDG_RUNTIME_DIR"] = os.path.join(self.dir, "runtime")
        env["TMPDIR"] = os.path.join(self.dir, "tmp")
        for folder in env.values():
            os.makedirs(folder, mode=0o700)
        return env

    def test_tiled_resaving_the_map_as_tmx_and_json_changes_nothing(self):
        tiled = shutil.which("tiled")
        self.assertIsNotNone(tiled, "Tiled is not installed (scripts/install-deps.sh installs it)")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", **self.scratch_home())
        for fmt, name in (("tmx", "resaved.tmx"), ("json", "resaved.json")):
            with self.subTest(fmt):
                out = os.path.join(self.dir, name)
                done = subprocess.run([tiled, "--export-map", fmt, SHIPPED_MAP, out], env=env,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(os.path.exists(out), done.stderr)
                self.assertEqual(self.converted(out), self.shipped_text())


def converter_module():
    """The converter imported from its folder, to count its work; no bytecode
    is left beside it."""
    sys.dont_write_bytecode = True
    if os.path.dirname(CONVERTER) not in sys.path:
        sys.path.insert(0, os.path.dirname(CONVERTER))
    return importlib.import_module("level_from_tiled")


class CountingInflater:
    """A zlib inflater that adds up the bytes it is offered."""
    offered = 0
    make = zlib.decompressobj

    def __init__(self, wbits):
        self.stream = CountingInflater.make(wbits)

    def decompress(self, data, most):
        CountingInflater.offered += len(data)
        return self.stream.decompress(data, most)

    def __getattr__(self, name):
        return getattr(self.stream, name)


class InflateWork(unittest.TestCase):
    def test_the_inflater_is_offered_each_gzip_member_a_few_times_at_most(self):
        # Offered all the data left at each member, the inflater would be
        # given 4 GB for these 400 kB.
        raw = gzip_members(b"", 20000) + gzip.compress(struct.pack("<12I", *G1))
        CountingInflater.offered = 0
        with unittest.mock.patch.object(zlib, "decompressobj", CountingInflater):
            cells = converter_module().decode_base64("m.tmx", b64(raw), "gzip", "terrain", 12)
        self.assertEqual(cells, G1)
        self.assertGreaterEqual(CountingInflater.offered, len(raw))
        self.assertLess(CountingInflater.offered, 8 * len(raw))


def time_worst():
    """Prints what converting each of WORST takes: seconds and peak memory."""
    for name, make, map_name, _ in WORST:
        folder = tempfile.mkdtemp(prefix="level-from-tiled-")
        try:
            write_files(folder, make())
            args = ["/usr/bin/python3", CONVERTER, os.path.join(folder, map_name),
                    os.path.join(folder, "terrain.txt")]
            start = time.perf_counter()
            pid = os.posix_spawn(args[0], args, os.environ, file_actions=[
                (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
            _, status, usage = os.wait4(pid, 0)
            print("%6.2f s %5d MiB  %-9s %s" % (time.perf_counter() - start, usage.ru_maxrss >> 10,
                                                "converted" if status == 0 else "refused", name))
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    if sys.argv[1:] == ["--time"]:
        time_worst()
    else:
        unittest.main(verbosity=2)
