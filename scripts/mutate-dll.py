#!/usr/bin/env python3
"""Plants faults in copies of the cross-built quorvane.ape and expects a DLL
test to fail for each: a fault the tests let pass is a gap in them.

    python3 scripts/mutate-dll.py [DLL] [TEST_PROGRAM]

DLL defaults to build/mingw/host/quorvane.ape, TEST_PROGRAM to
build/i386/tests/dll/quorvane_dll_tests (run under qemu-i386). Each fault
runs only the tests that should catch it, with QUORVANE_PLUGIN_DLL naming
the changed copy. Exits non-zero when a fault survives.
"""

import os
import struct
import subprocess
import sys
import tempfile


class Image:
    """The DLL's bytes, with its sections and directories."""

    def __init__(self, data):
        self.data = bytearray(data)
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        sections = struct.unpack_from("<H", self.data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        self.optional = pe + 24
        self.image_base = struct.unpack_from("<I", self.data, self.optional + 28)[0]
        self.sections = []
        table = self.optional + optional_size
        for i in range(sections):
            entry = table + 40 * i
            virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", self.data, entry + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw))

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional + 96 + 8 * index)

    def set_directory(self, index, rva, size):
        struct.pack_into("<II", self.data, self.optional + 96 + 8 * index, rva, size)

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA 0x%X in no section" % rva)

    def at_address(self, address):
        return self.offset(address - self.image_base)

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def put_u32(self, rva, value):
        struct.pack_into("<I", self.data, self.offset(rva), value)


def symbols(dll):
    """Demangled symbol names and their addresses, in address order."""
    listing = subprocess.run(["i686-w64-mingw32-nm", "-C", "-n", dll], check=True,
                             capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[0] and parts[1] in ("T", "t"):
            found.append((int(parts[0], 16), parts[2]))
    return found


def function_bytes(image, table, name):
    """The file offsets of the function whose symbol starts with `name`."""
    for i, (address, symbol) in enumerate(table):
        if symbol.startswith(name):
            end = next(a for a, _ in table[i + 1:] if a > address)
            return image.at_address(address), image.at_address(end)
    raise ValueError("no function " + name)


def import_slot(image, dll_name, function):
    """The address of the import address table's slot for dll!function."""
    rva, _ = image.directory(1)
    while True:
        lookup, _, _, name_rva, first_thunk = struct.unpack_from("<IIIII", image.data,
                                                                  image.offset(rva))
        if name_rva == 0:
            raise ValueError("no import " + function)
        name = image.data[image.offset(name_rva):].split(b"\0", 1)[0].decode()
        if name.lower() == dll_name.lower():
            for i in range(4096):
                item = image.u32(lookup + 4 * i)
                if item == 0:
                    break
                named = image.data[image.offset(item + 2):].split(b"\0", 1)[0].decode()
                if named == function:
                    return image.image_base + first_thunk + 4 * i
        rva += 20


def silence_call(image, table, function, dll_name, imported):
    """Turns the function's call of an import into one that "succeeds" doing
    nothing (eax = 0): a call through the import slot, or through the
    linker's jump thunk (the C runtime's functions)."""
    start, end = function_bytes(image, table, function)
    through_slot = b"\xFF\x15" + struct.pack("<I", import_slot(image, dll_name, imported))
    at = image.data.find(through_slot, start, end)
    if at >= 0:
        image.data[at:at + 6] = b"\x31\xC0\x90\x90\x90\x90"  # xor eax, eax
        return
    thunks = [address for address, symbol in table if symbol == imported]
    for at in range(start, end - 5):
        if image.data[at] != 0xE8:
            continue
        following = at + 5
        target = following + struct.unpack_from("<i", image.data, at + 1)[0]
        # Both offsets lie in the text section, so their difference is the
        # difference of the addresses.
        if thunks and target - image.at_address(thunks[0]) == 0:
            image.data[at:at + 5] = b"\x31\xC0\x90\x90\x90"
            return
    raise ValueError(function + " does not call " + imported)


def return_at_once(image, table, function):
    start, _ = function_bytes(image, table, function)
    image.data[start] = 0xC3  # ret


def tls_callback_to_ret(image, index):
    """Points the runtime's TLS callback `index` at a bare stdcall return."""
    rva, _ = image.directory(9)
    callbacks = image.u32(rva + 12) - image.image_base
    text_rva, text_size, text_raw = image.sections[0]
    at = image.data.find(b"\xC2\x0C\x00", text_raw, text_raw + text_size)  # ret 0Ch
    image.put_u32(callbacks + 4 * index, image.image_base + text_rva + at - text_raw)


def strip_relocations(image, _table):
    image.set_directory(5, 0, 0)


def export_names(image):
    rva, _ = image.directory(0)
    count, _, names, ordinals = struct.unpack_from("<IIII", image.data, image.offset(rva) + 24)
    return count, names, ordinals


def rename_export(image, _table):
    _, names, _ = export_names(image)
    name = image.offset(image.u32(names))
    image.data[name + 9] ^= 0x20  # _AVS_APE_RetrFunc becomes _AVS_APE_retrFunc


def unsort_exports(image, _table):
    _, names, ordinals = export_names(image)
    first, second = image.u32(names), image.u32(names + 4)
    image.put_u32(names, second)
    image.put_u32(names + 4, first)
    at = image.offset(ordinals)
    image.data[at:at + 4] = image.data[at + 2:at + 4] + image.data[at:at + 2]


FAULTS = [
    ("the base relocations stripped", strip_relocations, "Loading.WorksAtTwoBases*"),
    ("an export renamed", rename_export, "Lifecycle.ExportsAndFactory*"),
    ("the export names out of order", unsort_exports, "Lifecycle.ExportsAndFactory*"),
    ("TLS callback 0 a bare return",
     lambda image, _t: tls_callback_to_ret(image, 0), "Threads.AThreadThatCompilesAndEnds*"),
    ("TLS callback 1 a bare return",
     lambda image, _t: tls_callback_to_ret(image, 1), "Threads.AThreadThatCompilesAndEnds*"),
    ("the whole-file writer never closes its file",
     lambda image, table: silence_call(image, table, "quorvane::writeWholeFile", "msvcrt.dll",
                                       "fclose"),
     "Lifecycle.FirstInstanceIsActive*"),
    ("the state's lock never deleted",
     lambda image, table: silence_call(image, table, "quorvane::platform::Lock::~Lock",
                                       "KERNEL32.dll", "DeleteCriticalSection"),
     "Lifecycle.ExportsAndFactory*"),
    ("nothing given back at unload",
     lambda image, table: return_at_once(image, table, "quorvane::releaseAtUnload"),
     "Lifecycle.UnloadedWithAnInstanceAlive*:Lifecycle.APageOpenAtUnload*"),
    ("the memory reserve kept at unload",
     lambda image, table: return_at_once(image, table, "quorvane::memory_reserve::release"),
     "Lifecycle.ExportsAndFactory*"),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    dll = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/mingw/host/quorvane.ape")
    program = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        root, "build/i386/tests/dll/quorvane_dll_tests")
    with open(dll, "rb") as file:
        original = file.read()
    table = symbols(dll)
    survivors = []
    with tempfile.TemporaryDirectory() as scratch:
        for description, plant, tests in FAULTS:
            image = Image(original)
            plant(image, table)
            mutant = os.path.join(scratch, "quorvane.ape")
            with open(mutant, "wb") as file:
                file.write(image.data)
            run = subprocess.run(["qemu-i386", program, "--gtest_filter=" + tests],
                                 env=dict(os.environ, QUORVANE_PLUGIN_DLL=mutant),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 timeout=600)
            caught = run.returncode != 0
            print("%-48s %s" % (description, "caught" if caught else "SURVIVED (" + tests + ")"))
            if not caught:
                survivors.append(description)
    if survivors:
        print("mutate-dll: %d fault(s) no test catches" % len(survivors))
        return 1
    print("mutate-dll: every planted fault fails a test")
    return 0


if __name__ == "__main__":
    sys.exit(main())
