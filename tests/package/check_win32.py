#!/usr/bin/env python3
"""check_win32.py: checks Kestrava-win32.zip as a player downloads it.

The Kestrava.exe inside must be stripped (no symbol table, no debug sections), name its symbols
file through a debuglink whose checksum matches the file kept in the build folder, and carry the
icon, the manifest (Common Controls 6, the supported Windows versions, asInvoker, DPI unaware) and
a version resource with the project's version. SHA256SUMS beside the zip must name it with its
digest, and every file it names must match. What makes a rebuild give the same bytes: the entries
in name order, each dated EPOCH (the commit's time the build was configured with), and the
program's PE header dated EPOCH too.
Registered as package.win32 by tests/CMakeLists.txt.

usage: check_win32.py ZIP SHA256SUMS SYMBOLS VERSION EPOCH
"""
import hashlib
import os
import struct
import sys
import time
import xml.etree.ElementTree as ET
import zipfile
import zlib

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
failures = []


def expect(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        (self.machine, count, self.time_stamp, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        strings = self.symbol_table + 18 * self.symbol_count
        for i in range(count):
            at = optional + optional_size + 40 * i
            raw_name = data[at:at + 8].rstrip(b"\0").decode("latin-1")
            # A name longer than eight characters lives in the COFF string table: "/offset".
            if raw_name.startswith("/") and self.symbol_table:
                offset = strings + int(raw_name[1:])
                raw_name = data[offset:data.index(b"\0", offset)].decode("latin-1")
            vsize, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((raw_name, rva, vsize, raw_at, raw_size))

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return self.data[s[3]:s[3] + min(s[2], s[4]) if s[2] else s[3] + s[4]]
        return None

    def at_rva(self, rva, size):
        for name, start, vsize, raw_at, raw_size in self.sections:
            if start <= rva < start + max(vsize, raw_size):
                return self.data[raw_at + rva - start:raw_at + rva - start + size]
        raise ValueError("RVA 0x%x is in no section" % rva)

    def resources(self):
        """{(type, name): bytes}, names and types as numbers or strings, first language only."""
        base = self.resource_rva
        out = {}

        def entries(offset):
            named, ids = struct.unpack_from("<HH", self.at_rva(base + offset + 12, 4))
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.at_rva(base + offset + 16 + 8 * i, 8))
                if key & 0x80000000:
                    length = struct.unpack_from("<H", self.at_rva(base + (key & 0x7FFFFFFF), 2))[0]
                    key = self.at_rva(base + (key & 0x7FFFFFFF) + 2, 2 * length).decode("utf-16-le")
                yield key, target

        for rtype, t in entries(0):
            for name, n in entries(t & 0x7FFFFFFF):
                for _, leaf in entries(n & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.at_rva(base + leaf, 8))
                    out[(rtype, name)] = self.at_rva(rva, size)
                    break
        return out


def version_blocks(data, at=0):
    """Walks a VS_VERSIONINFO tree: yields (key, value bytes, is_text) for every node."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    yield key, data[value_at:value_at + value_size], is_text
    child = (value_at + value_size + 3) & ~3
    while child < end:
        child_length = struct.unpack_from("<H", data, child)[0]
        if child_length == 0:
            break
        yield from version_blocks(data, child)
        child = (child + child_length + 3) & ~3


def check_manifest(text):
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
          "c": "urn:schemas-microsoft-com:compatibility.v1",
          "w5": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
          "w16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    root = ET.fromstring(text)
    controls = root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
    expect(any(c.get("name") == "Microsoft.Windows.Common-Controls" and c.get("version") == "6.0.0.0"
               for c in controls), "the manifest asks for Common Controls 6")
    levels = [e.get("level") for e in root.iter("{%s}requestedExecutionLevel" % ns["v3"])]
    expect(levels == ["asInvoker"], "the manifest runs asInvoker (found %s)" % levels)
    systems = {e.get("Id").lower() for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)}
    wanted = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
    expect(wanted <= systems, "the manifest names Windows 7 to 11 as supported (found %d)" % len(systems))
    aware = [e.text for e in root.iter("{%s}dpiAware" % ns["w5"])]
    awareness = [e.text for e in root.iter("{%s}dpiAwareness" % ns["w16"])]
    expect(aware == ["false"] and awareness == ["unaware"],
           "the manifest states DPI unaware (dpiAware %s, dpiAwareness %s)" % (aware, awareness))


def main():
    zip_path, sums_path, symbols_path, version, epoch = sys.argv[1:6]
    epoch = int(epoch)
    blob = open(zip_path, "rb").read()
    with zipfile.ZipFile(zip_path) as archive:
        names = archive.namelist()
        expect("Kestrava.exe" in names, "the archive holds Kestrava.exe at its top")
        exe = archive.read("Kestrava.exe")
        # A zip time is a DOS time: whole seconds halved.
        year, month, day, hour, minute, second = time.gmtime(epoch)[:6]
        want = (year, month, day, hour, minute, second - second % 2)
        other = sorted({i.date_time for i in archive.infolist()} - {want})
    expect(names == sorted(names), "the archive's entries are in name order")
    expect(names and not other, "every entry is dated %s UTC, the commit's time (others: %s)" % (want, other))

    digest = hashlib.sha256(blob).hexdigest()
    lines = open(sums_path).read().splitlines()
    expect("%s  Kestrava-win32.zip" % digest in lines, "SHA256SUMS names the archive with its digest")
    # The installer's line is checked with the installer (package.win32.installer); each line must
    # name a file beside it with that file's digest.
    folder = os.path.dirname(os.path.abspath(sums_path))
    for line in lines:
        want, _, name = line.partition("  ")
        path = os.path.join(folder, name)
        got = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.isfile(path) else "no file"
        expect(got == want, "SHA256SUMS: %s (%s)" % (name, "digest matches" if got == want else got))

    pe = Pe(exe)
    expect(pe.machine == 0x14C and pe.magic == 0x10B, "Kestrava.exe is 32-bit x86")
    expect(pe.time_stamp == epoch, "Kestrava.exe's PE header is dated %d (found %d)" % (epoch, pe.time_stamp))
    # objcopy leaves the pointer to an empty string table behind; what counts is that no symbol is left.
    expect(pe.symbol_count == 0, "Kestrava.exe has no symbols (found %d)" % pe.symbol_count)
    names = [s[0] for s in pe.sections]
    leftovers = [n for n in names if n.startswith(".debug") or n.startswith("/")]
    expect(not leftovers, "Kestrava.exe has no debug sections (found %s)" % leftovers)

    link = pe.section(".gnu_debuglink")
    expect(link is not None, "Kestrava.exe has a debuglink")
    if link is not None:
        name = link[:link.index(b"\0")].decode()
        crc = struct.unpack_from("<I", link, len(link) - 4)[0]
        symbols = open(symbols_path, "rb").read()
        expect(name == "Kestrava.exe.debug", "the debuglink names Kestrava.exe.debug (found %r)" % name)
        expect(zlib.crc32(symbols) == crc, "the debuglink's checksum matches %s" % symbols_path)
        kept = [s[0] for s in Pe(symbols).sections]
        expect(".debug_info" in kept and ".debug_line" in kept, "the symbols file holds the debug information")

    resources = pe.resources()
    types = {t for t, _ in resources}
    expect((RT_GROUP_ICON, "MAINICON") in resources and RT_ICON in types, "Kestrava.exe carries MAINICON")
    manifest = resources.get((RT_MANIFEST, 1))
    expect(manifest is not None, "Kestrava.exe carries a manifest as resource 1")
    if manifest is not None:
        check_manifest(manifest)
    info = resources.get((RT_VERSION, 1))
    expect(info is not None, "Kestrava.exe carries a version resource")
    if info is not None:
        nodes = list(version_blocks(info))
        fixed = nodes[0][1]
        signature, _, ms, ls = struct.unpack_from("<IIII", fixed)
        numbers = "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)
        expect(signature == 0xFEEF04BD and numbers == version,
               "the fixed file version is %s (found %s)" % (version, numbers))
        texts = {k: v.decode("utf-16-le").rstrip("\0") for k, v, is_text in nodes if is_text and v}
        for key, want in (("ProductName", "Kestrava"), ("FileVersion", version), ("ProductVersion", version),
                          ("OriginalFilename", "Kestrava.exe")):
            expect(texts.get(key) == want, "%s is %r (found %r)" % (key, want, texts.get(key)))
        expect(bool(texts.get("FileDescription")), "FileDescription is set (%r)" % texts.get("FileDescription"))

    print("Kestrava-win32.zip: %d bytes, Kestrava.exe %d bytes" % (len(blob), len(exe)))
    if failures:
        print("check_win32: %d check(s) failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
