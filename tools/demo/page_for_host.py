#!/usr/bin/env python3
"""Readies a page that the library wrote for a picture on this machine.

  page_for_host.py PAGE OUT [--wine-prefix PREFIX]

Writes OUT, a copy of PAGE in which every file:// address of a Windows
drive (as the DLL writes them under wine) names the same file by this
machine's path, through the prefix's drive links. Then checks that every
image the page addresses is there: exit 0 when all are, 1 with the missing
ones named on standard error, so that no picture with broken images is made.
"""
import os
import re
import sys
import urllib.parse

ADDRESS = re.compile(rb"file://[^\"')\s>]+")
DRIVE = re.compile(rb"^file:///([A-Za-z]):/")


def host_address(address, prefix):
    drive = DRIVE.match(address)
    if not drive:
        return address
    if prefix is None:
        return None
    letter = drive.group(1).decode().lower()
    root = os.path.realpath(os.path.join(prefix, "dosdevices", letter + ":"))
    rest = address[drive.end():]
    return b"file://" + urllib.parse.quote(root.rstrip("/")).encode() + b"/" + rest


def main(arguments):
    if len(arguments) not in (2, 4) or (len(arguments) == 4 and
                                         arguments[2] != "--wine-prefix"):
        print("usage: page_for_host.py PAGE OUT [--wine-prefix PREFIX]",
              file=sys.stderr)
        return 64
    page, out = arguments[0], arguments[1]
    prefix = arguments[3] if len(arguments) == 4 else None
    with open(page, "rb") as file:
        text = file.read()

    missing = set()

    def replace(match):
        address = host_address(match.group(0), prefix)
        if address is None:
            missing.add(match.group(0).decode("latin-1") + " (a Windows drive)")
            return match.group(0)
        path = urllib.parse.unquote(address[len(b"file://"):].decode("latin-1"))
        if not os.path.isfile(path):
            missing.add(path)
        return address

    with open(out, "wb") as file:
        file.write(ADDRESS.sub(replace, text))
    for path in sorted(missing):
        print("missing image: " + path, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
