#!/usr/bin/env python3
"""pack-zip.py FOLDER ZIP EPOCH: packs what FOLDER holds into ZIP, the same bytes from the same files.

Entries go in by name (folders before what they hold), each with the time EPOCH (seconds since
1970, SOURCE_DATE_EPOCH, written as UTC), modes 0755 for folders and 0644 for files, and no owner,
access time or other field of the machine that packed them. Run by cmake/Package.cmake.
"""
import os
import sys
import time
import zipfile


def main():
    folder, zip_path, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # A zip time is a DOS date, which starts in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    entries = []
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            entries.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
    entries.sort()
    with zipfile.ZipFile(zip_path + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        for name, path in entries:
            if os.path.isdir(path):
                info = zipfile.ZipInfo(name + "/", stamp)
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info = zipfile.ZipInfo(name, stamp)
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read())
    os.replace(zip_path + ".part", zip_path)


if __name__ == "__main__":
    main()
