#!/usr/bin/env python3
"""shell_link.py LNK: prints what a Windows shortcut (.lnk) holds, one "key=value" line each:
target (the local path of its link information), workdir, arguments, icon and icon_index.
It fails when the file is no shell link or names no local target.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
        sys.exit("%s is no shell link" % sys.argv[1])
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index = struct.unpack_from("<i", data, 0x38)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, at)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                unicode_offset = struct.unpack_from("<I", data, at + 0x1C)[0]
                end = at + unicode_offset
                while data[end:end + 2] != b"\0\0":
                    end += 2
                target = data[at + unicode_offset:end].decode("utf-16-le")
            else:
                start = at + base_offset
                target = data[start:data.index(b"\0", start)].decode("mbcs" if sys.platform == "win32" else "cp1252")
        at += size
    strings = {}
    for bit, key in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"), (HAS_WORKING_DIR, "workdir"),
                     (HAS_ARGUMENTS, "arguments"), (HAS_ICON_LOCATION, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[key] = raw.decode("utf-16-le" if width == 2 else "cp1252").rstrip("\0")
            at += 2 + count * width
    if not target:
        sys.exit("%s names no local target" % sys.argv[1])
    print("target=%s" % target)
    for key in ("workdir", "arguments", "icon", "name"):
        print("%s=%s" % (key, strings.get(key, "")))
    print("icon_index=%d" % icon_index)


if __name__ == "__main__":
    main()
