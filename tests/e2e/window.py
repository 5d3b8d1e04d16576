#!/usr/bin/python3
"""What a window on the X display shows, read straight from the server, so the session waits
for what it expects to see instead of sleeping a fixed time.

  window.py fingerprint WID                 a digest of what the window shows now
  window.py await-change WID FINGERPRINT    returns once it shows something else (at most 3 s)
  window.py run WID COMMAND [ARG...]        runs the command (a click, say), then waits until
                                            the window shows something else (at most 3 s)
  window.py shot WID FILE.png               waits until the picture holds still (at most 5 s),
                                            then writes it as a PNG
"""
import ctypes
import hashlib
import os
import struct
import subprocess
import sys
import time
import zlib

CHANGE_TIMEOUT = 3.0
SETTLE_TIMEOUT = 5.0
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


def fingerprint(pixels):
    return hashlib.sha1(pixels).hexdigest()


def await_change(window, before):
    deadline = time.monotonic() + CHANGE_TIMEOUT
    while fingerprint(window.capture()[2]) == before:
        if time.monotonic() > deadline:
            print(f"window.py: the window still shows the same after {CHANGE_TIMEOUT:.0f} s",
                  file=sys.stderr)
            return
        time.sleep(POLL)


def settle(window):
    deadline = time.monotonic() + SETTLE_TIMEOUT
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
            print(f"window.py: the picture did not hold still within {SETTLE_TIMEOUT:.0f} s",
                  file=sys.stderr)
            return now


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


def main(args):
    if len(args) == 2 and args[0] == "fingerprint":
        print(fingerprint(Window(args[1]).capture()[2]))
    elif len(args) == 3 and args[0] == "await-change":
        await_change(Window(args[1]), args[2])
    elif len(args) >= 3 and args[0] == "run":
        window = Window(args[1])
        before = fingerprint(window.capture()[2])
        if subprocess.run(args[2:]).returncode != 0:
            fail(f"{args[2]} failed")
        await_change(window, before)
    elif len(args) == 3 and args[0] == "shot":
        write_png(args[2], *settle(Window(args[1])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
