"""Reads which code points a TrueType/OpenType font (or one face of a collection) maps to glyphs.

Only the character map is parsed (formats 4 and 12, the ones the system fonts use), which is all
the font builder needs to pick a face from its fallback chain.
"""

import struct


def _table_directory(data, face_index):
    offset = 0
    if data[:4] == b"ttcf":
        count = struct.unpack_from(">I", data, 8)[0]
        if face_index >= count:
            raise ValueError("face %d not in collection of %d" % (face_index, count))
        offset = struct.unpack_from(">I", data, 12 + 4 * face_index)[0]
    num_tables = struct.unpack_from(">H", data, offset + 4)[0]
    tables = {}
    for i in range(num_tables):
        tag, _checksum, start, length = struct.unpack_from(">4sIII", data, offset + 12 + 16 * i)
        tables[tag.decode("latin-1")] = (start, length)
    return tables


def _format4(data, at):
    seg_x2 = struct.unpack_from(">H", data, at + 6)[0]
    segs = seg_x2 // 2
    ends = struct.unpack_from(">%dH" % segs, data, at + 14)
    starts = struct.unpack_from(">%dH" % segs, data, at + 16 + seg_x2)
    deltas = struct.unpack_from(">%dh" % segs, data, at + 16 + 2 * seg_x2)
    range_at = at + 16 + 3 * seg_x2
    ranges = struct.unpack_from(">%dH" % segs, data, range_at)
    points = set()
    for i in range(segs):
        for code in range(starts[i], ends[i] + 1):
            if code == 0xFFFF:
                continue
            if ranges[i] == 0:
                glyph = (code + deltas[i]) & 0xFFFF
            else:
                where = range_at + 2 * i + ranges[i] + 2 * (code - starts[i])
                glyph = struct.unpack_from(">H", data, where)[0]
                if glyph:
                    glyph = (glyph + deltas[i]) & 0xFFFF
            if glyph:
                points.add(code)
    return points


def _format12(data, at):
    groups = struct.unpack_from(">I", data, at + 12)[0]
    points = set()
    for i in range(groups):
        start, end, first_glyph = struct.unpack_from(">III", data, at + 16 + 12 * i)
        for offset, code in enumerate(range(start, end + 1)):
            if first_glyph + offset:
                points.add(code)
    return points


def code_points(path, face_index=0):
    """The set of code points with a glyph in face `face_index` of the font file at `path`."""
    with open(path, "rb") as f:
        data = f.read()
    tables = _table_directory(data, face_index)
    if "cmap" not in tables:
        return set()
    base = tables["cmap"][0]
    count = struct.unpack_from(">H", data, base + 2)[0]
    best = None
    for i in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
        fmt = struct.unpack_from(">H", data, base + offset)[0]
        unicode_map = platform == 0 or (platform == 3 and encoding in (1, 10))
        if not unicode_map or fmt not in (4, 12):
            continue
        if best is None or fmt == 12:
            best = (fmt, base + offset)
    if best is None:
        return set()
    fmt, at = best
    return _format12(data, at) if fmt == 12 else _format4(data, at)
