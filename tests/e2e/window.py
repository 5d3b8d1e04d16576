#!/usr/bin/python3
"""What a window on the X display shows, read straight from the server, so the session waits
for what it expects to see instead of sleeping a fixed time.

  window.py grab WID FILE.png               writes what the window shows now
  window.py await-change WID BEFORE.png [--at-least N]
                                            returns once the window differs from BEFORE in at
                                            least N pixels (default 1)
  window.py run WID [--at-least N] COMMAND [ARG...]
                                            runs the command (a click, say), then waits until
                                            the window differs from before in at least N pixels
  window.py await-region WID WxH+X+Y REFERENCE.png (--same | --differs) [--seen FILE.png]
                                            returns once that part of the window looks as it
                                            does in REFERENCE (or no longer does)
  window.py shot WID FILE.png               waits until the picture holds still, then writes it

A wait that is not met fails with status 1 and says what it saw (with --seen, the picture it
saw is written there). Only a hang reaches the limit of a wait: on a busy machine the window
takes as long as it takes.
"""
import array
import ctypes
import os
import struct
import subprocess
import sys
import time
import zlib

from timefactor import stretched

# Longer than anything the program does takes on a loaded machine: a wait that reaches it
# has met a hang, not a slow frame.
WAIT_LIMIT = stretched(120.0)
# A picture that keeps changing (a call's running figures) is taken as it is after this long.
SETTLE_LIMIT = 15.0
# Two pixels are the same when no colour channel differs by more than this (8 %).
FUZZ = 20
# A picture counts as settled once it has held still this long: longer than a frame of an
# animation even on a loaded machine.
STILL_FOR = 0.25
POLL = 0.05


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] \
    + [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
Z_PIXMAP = 2
ALL_PLANES = 2 ** (8 * ctypes.sizeof(ctypes.c_ulong)) - 1


def fail(message):
    sys.exit(f"window.py: {message}")


class Window:
    def __init__(self, wid):
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            fail("no X display")
        self.wid = int(wid, 0)

    def capture(self):
        """The window's pixels as the server holds them, 0xXXRRGGBB little-endian:
        (width, height, bytes)."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not xlib.XGetGeometry(self.display, self.wid, ctypes.byref(root), ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                 ctypes.byref(border), ctypes.byref(depth)):
            fail(f"no window {self.wid:#x}")
        image = xlib.XGetImage(self.display, self.wid, 0, 0, width.value, height.value,
                               ALL_PLANES, Z_PIXMAP)
        if not image:
            fail(f"window {self.wid:#x} could not be read")
        info = image.contents
        if info.bits_per_pixel != 32 or info.bytes_per_line != 4 * info.width \
                or info.red_mask != 0xFF0000 or info.blue_mask != 0xFF or info.byte_order != 0:
            fail("the display is not 24-bit colour in 32-bit pixels")
        data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        xlib.XFree(info.data)
        xlib.XFree(image)
        return width.value, height.value, data


def blank(pixels):
    """One colour all over, as a window is before its first frame."""
    return pixels.count(pixels[:4]) * 4 == len(pixels)


def region(picture, geometry):
    """The pixels of a WxH+X+Y part of a (width, height, bytes) picture, as (width, height,
    bytes)."""
    size, x, y = geometry.split("+")
    w, h = (int(v) for v in size.split("x"))
    x, y = int(x), int(y)
    width, height, pixels = picture
    if x + w > width or y + h > height:
        fail(f"{geometry} lies outside the {width}x{height} picture")
    rows = (pixels[((y + r) * width + x) * 4:((y + r) * width + x + w) * 4] for r in range(h))
    return w, h, b"".join(rows)


def differing(a, b, enough=None):
    """How many pixels of two pictures of one size differ by more than FUZZ in a channel;
    counting stops at ENOUGH."""
    if a[:2] != b[:2]:
        return a[0] * a[1]
    count = 0
    for x, y in zip(array.array("I", a[2]), array.array("I", b[2])):
        if x != y and (abs((x & 0xFF) - (y & 0xFF)) > FUZZ
                       or abs((x >> 8 & 0xFF) - (y >> 8 & 0xFF)) > FUZZ
                       or abs((x >> 16 & 0xFF) - (y >> 16 & 0xFF)) > FUZZ):
            count += 1
            if count == enough:
                break
    return count


def await_change(window, before, at_least):
    """Waits until the window differs from the BEFORE picture in at least AT_LEAST pixels."""
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        now = window.capture()
        changed = 0 if now == before else differing(now, before, at_least)
        if changed >= at_least:
            return
        if time.monotonic() > deadline:
            fail(f"the window still shows what it showed before after {WAIT_LIMIT:.0f} s "
                 f"({changed} pixels differ, {at_least} awaited)")
        time.sleep(POLL)


def await_region(window, geometry, reference, same, seen):
    """Waits until a part of the window looks as in the reference picture (or no longer)."""
    wanted = region(reference, geometry)
    deadline = time.monotonic() + WAIT_LIMIT
    while True:
        now = window.capture()
        changed = differing(region(now, geometry), wanted)
        if (changed == 0) == same:
            return
        if time.monotonic() > deadline:
            if seen:
                write_png(seen, *now)
            verdict = f"differs in {changed} pixels" if same else "still looks the same"
            fail(f"after {WAIT_LIMIT:.0f} s {geometry} {verdict} from the reference"
                 + (f"; what it showed is in {seen}" if seen else ""))
        time.sleep(POLL)


def settle(window):
    deadline = time.monotonic() + SETTLE_LIMIT
    last = window.capture()
    still_since = time.monotonic()
    while True:
        time.sleep(POLL)
        now = window.capture()
        if now != last or blank(now[2]):
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= STILL_FOR:
            return now
        if time.monotonic() > deadline:
            print(f"window.py: the picture kept changing for {SETTLE_LIMIT:.0f} s; taken as it was",
                  file=sys.stderr)
            return now


def read_png(path):
    """A picture written by write_png (8-bit RGB, no filter), as (width, height, bytes)."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                fail(f"{path} is not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    row = 3 * width
    pixels = bytearray(4 * width * height)
    for y in range(height):
        line = raw[y * (row + 1):(y + 1) * (row + 1)]
        if line[0] != 0:
            fail(f"{path} uses a PNG filter this reader does not know")
        out = 4 * width * y
        pixels[out + 2:out + 4 * width:4] = line[1::3]
        pixels[out + 1:out + 4 * width:4] = line[2::3]
        pixels[out:out + 4 * width:4] = line[3::3]
    return width, height, bytes(pixels)


def write_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body \
            + struct.pack(">I", zlib.crc32(kind + body))
    rgb = bytearray(len(pixels) // 4 * 3)
    rgb[0::3] = pixels[2::4]
    rgb[1::3] = pixels[1::4]
    rgb[2::3] = pixels[0::4]
    row = 3 * width
    scanlines = b"".join(b"\0" + rgb[y * row:(y + 1) * row] for y in range(height))
    part = path + ".part"
    with open(part, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n"
                  + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(scanlines, 6)) + chunk(b"IEND", b""))
    os.replace(part, path)


def at_least(args):
    """Takes "--at-least N" off the front of the arguments."""
    if len(args) >= 2 and args[0] == "--at-least":
        return int(args[1]), args[2:]
    return 1, args


def main(args):
    if len(args) == 3 and args[0] == "grab":
        write_png(args[2], *Window(args[1]).capture())
    elif len(args) >= 3 and args[0] == "await-change":
        count, rest = at_least(args[3:])
        if rest:
            sys.exit(__doc__)
        await_change(Window(args[1]), read_png(args[2]), count)
    elif len(args) >= 3 and args[0] == "run":
        window = Window(args[1])
        count, command = at_least(args[2:])
        if not command:
            sys.exit(__doc__)
        before = window.capture()
        if subprocess.run(command).returncode != 0:
            fail(f"{command[0]} failed")
        await_change(window, before, count)
    elif len(args) in (5, 7) and args[0] == "await-region" and args[4] in ("--same", "--differs"):
        seen = args[6] if len(args) == 7 and args[5] == "--seen" else None
        if len(args) == 7 and seen is None:
            sys.exit(__doc__)
        await_region(Window(args[1]), args[2], read_png(args[3]), args[4] == "--same", seen)
    elif len(args) == 3 and args[0] == "shot":
        write_png(args[2], *settle(Window(args[1])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
