"""VELK from Python: the assembler engine of libvelk through ctypes.

    >>> import velk
    >>> velk.assemble("loop: djnz loop", address=0x8000).hex()
    '10fe'

assemble() and Engine assemble source text held in memory at an address and
return the bytes; run() does what the velk program does for an argument list
over files given in memory and returns every file it would write.

The library is the file named by the environment variable VELK_LIBRARY, else
libvelk.so.1 (or libvelk.so) next to this module, else the one the system
finds. Calls into the library release the GIL: engines used in different
threads assemble at the same time.
"""

import collections
import ctypes
import ctypes.util
import os
import threading

__all__ = [
    "VelkError", "Engine", "assemble", "run", "version", "Result", "Diagnostic",
    "OK", "ERROR_ARGUMENT", "ERROR_LEVEL", "ERROR_LIMIT", "ERROR_FAILED", "ERROR_MEMORY",
    "I8080", "I8085", "Z80", "Z80_INDEX_BYTES", "Z180", "Z280",
]

# Result codes: 1 to 28 are the assembler's error numbers.
OK = 0
ERROR_ARGUMENT = -1
ERROR_LEVEL = -2
ERROR_LIMIT = -3
ERROR_FAILED = -4
ERROR_MEMORY = 10

# Processor levels, as -x numbers them.
I8080, I8085, Z80, Z80_INDEX_BYTES, Z180, Z280 = range(6)

_OPTION_IGNORE_CASE = 1
_OPTION_OPTIMIZE = 2
_OPTION_FILL = 3

# For the codes the library returns without a text of the engine.
_CODE_TEXT = {
    ERROR_ARGUMENT: "Invalid argument.",
    ERROR_LEVEL: "Processor level not within 0 to 5.",
    ERROR_LIMIT: "A bound of the run was reached.",
    ERROR_FAILED: "The run failed.",
    ERROR_MEMORY: "No memory.",
}


class VelkError(Exception):
    """A failed call: .number is the result code, .text the report line."""

    def __init__(self, number, text=""):
        self.number = number
        self.text = text or _CODE_TEXT.get(number, "Error %d." % number)
        super().__init__(self.number, self.text)

    def __str__(self):
        return "%s (%d)" % (self.text, self.number)


# ---- The C declarations, field for field as velk.h has them ----

class _File(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("size", ctypes.c_size_t),
    ]


class _Diagnostic(ctypes.Structure):
    _fields_ = [
        ("file", ctypes.c_char_p),
        ("line", ctypes.c_int),
        ("macro", ctypes.c_char_p),
        ("number", ctypes.c_int),
        ("text", ctypes.c_char_p),
        ("pass", ctypes.c_int),
        ("warning", ctypes.c_int),
    ]


class _Result(ctypes.Structure):
    _fields_ = [
        ("exit_code", ctypes.c_int),
        ("console_out", ctypes.c_char_p),
        ("console_err", ctypes.c_char_p),
        ("files", ctypes.POINTER(_File)),
        ("file_count", ctypes.c_size_t),
        ("diagnostics", ctypes.POINTER(_Diagnostic)),
        ("diagnostic_count", ctypes.c_size_t),
        ("internal_", ctypes.c_void_p),
    ]


_ReadCallback = ctypes.CFUNCTYPE(
    ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p,
    ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)), ctypes.POINTER(ctypes.c_size_t))

_Engine_p = ctypes.c_void_p

_PROTOTYPES = {
    "velk_open": (ctypes.c_int, [ctypes.c_int, ctypes.POINTER(_Engine_p)]),
    "velk_option": (ctypes.c_int, [_Engine_p, ctypes.c_int, ctypes.c_int]),
    "velk_asm": (ctypes.c_int, [_Engine_p, ctypes.c_char_p, ctypes.c_uint32,
                                ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                                ctypes.POINTER(ctypes.c_size_t)]),
    "velk_last_error": (ctypes.c_char_p, [_Engine_p]),
    "velk_symbol": (ctypes.c_int, [_Engine_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int32)]),
    "velk_free": (None, [ctypes.POINTER(ctypes.c_ubyte)]),
    "velk_close": (None, [_Engine_p]),
    "velk_run": (ctypes.c_int, [ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                                ctypes.POINTER(_File), ctypes.c_size_t, _ReadCallback,
                                ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(_Result))]),
    "velk_free_result": (None, [ctypes.POINTER(_Result)]),
    "velk_version": (ctypes.c_char_p, []),
}

_lib = None
_lib_lock = threading.Lock()


def _candidates():
    path = os.environ.get("VELK_LIBRARY")
    if path:
        return [path]  # named explicitly: nothing else is tried
    here = os.path.dirname(os.path.abspath(__file__))
    found = [os.path.join(here, n) for n in ("libvelk.so.1", "libvelk.so", "libvelk.dylib", "velk.dll")]
    found = [p for p in found if os.path.exists(p)]
    system = ctypes.util.find_library("velk")
    if system:
        found.append(system)
    found.append("libvelk.so.1")
    return found


def _library():
    global _lib
    with _lib_lock:
        if _lib is None:
            errors = []
            for path in _candidates():
                try:
                    lib = ctypes.CDLL(path)
                    break
                except OSError as e:
                    errors.append(str(e))
            else:
                raise OSError("libvelk not found (set VELK_LIBRARY): " + "; ".join(errors))
            for name, (restype, argtypes) in _PROTOTYPES.items():
                f = getattr(lib, name)
                f.restype = restype
                f.argtypes = argtypes
            _lib = lib
        return _lib


def _text(value):
    return value.decode("utf-8", "replace") if value else ""


def _encode(value, what):
    data = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    if b"\0" in data:
        raise ValueError("%s holds a NUL character" % what)
    return data


def version():
    """The library's version, such as "1.42"."""
    return _text(_library().velk_version())


class Engine:
    """An assembler for one processor level: assembles text at an address.

    One engine serves one call at a time (calls from several threads wait
    for each other); use one engine per thread to assemble in parallel.
    """

    def __init__(self, level=Z80, *, ignore_case=False, optimize=True, fill=0xFF):
        self._lib = _library()
        self._lock = threading.Lock()
        handle = _Engine_p()
        code = self._lib.velk_open(level, ctypes.byref(handle))
        if code != OK:
            raise VelkError(code)
        self._handle = handle
        try:
            self.set_options(ignore_case=ignore_case, optimize=optimize, fill=fill)
        except BaseException:
            self.close()
            raise

    def set_options(self, *, ignore_case=None, optimize=None, fill=None):
        """Sets the options given (None keeps one) for the next assemble()."""
        for option, value in ((_OPTION_IGNORE_CASE, ignore_case), (_OPTION_OPTIMIZE, optimize),
                              (_OPTION_FILL, fill)):
            if value is None:
                continue
            with self._lock:
                code = self._lib.velk_option(self._live(), option, int(value))
            if code != OK:
                raise VelkError(code, "Option value %r not allowed." % (value,))

    def assemble(self, source, address=0):
        """The bytes of `source` assembled from `address` on (gaps filled with
        the fill byte; b"" when nothing is placed). Raises VelkError."""
        text = _encode(source, "source")
        data = ctypes.POINTER(ctypes.c_ubyte)()
        size = ctypes.c_size_t()
        with self._lock:
            handle = self._live()
            code = self._lib.velk_asm(handle, text, address, ctypes.byref(data), ctypes.byref(size))
            if code != OK:
                raise VelkError(code, _text(self._lib.velk_last_error(handle)))
        try:
            return ctypes.string_at(data, size.value) if data else b""
        finally:
            self._lib.velk_free(data)

    def symbol(self, name):
        """The value of a symbol of the last successful assemble(); KeyError
        when that source did not define it."""
        value = ctypes.c_int32()
        with self._lock:
            code = self._lib.velk_symbol(self._live(), _encode(name, "name"), ctypes.byref(value))
        if code != OK:
            raise KeyError(name)
        return value.value

    def _live(self):
        if not self._handle:
            raise ValueError("engine is closed")
        return self._handle

    def close(self):
        with self._lock:
            handle, self._handle = getattr(self, "_handle", None), None
            if handle:
                self._lib.velk_close(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()


def assemble(source, address=0, level=Z80, **options):
    """The bytes of `source` assembled for processor `level` from `address`
    on. options: ignore_case, optimize, fill as for Engine."""
    with Engine(level, **options) as engine:
        return engine.assemble(source, address)


Diagnostic = collections.namedtuple("Diagnostic", "file line macro number text pass_ warning")
Diagnostic.__doc__ = """A report of a run. number is 1 to 28, or 0 for undefined labels, limits
and the warning; pass_ is 1 or 2; text is without its final "."."""

Result = collections.namedtuple("Result", "exit_code out err files diagnostics")
Result.__doc__ = """What run() gave: the exit status, the console text, the files written
(name -> bytes, in the order first written) and the diagnostics."""


def run(args, files=None, dos=False, read=None):
    """Runs the velk program (velk-dos with dos=True) on the argument list
    `args`, reading files from `files` (name -> bytes or str) and then, for
    other names, through read(name) (returning bytes, or None when there is no
    such file). Nothing touches the disk."""
    lib = _library()
    args = [_encode(a, "argument") for a in args]
    argv = (ctypes.c_char_p * max(len(args), 1))(*args)
    given = list((files or {}).items())
    held = [(_encode(name, "file name"), value.encode("utf-8") if isinstance(value, str) else bytes(value))
            for name, value in given]
    table = (_File * max(len(held), 1))()
    buffers = []
    for i, (name, data) in enumerate(held):
        buf = (ctypes.c_ubyte * max(len(data), 1)).from_buffer_copy(data or b"\0")
        buffers.append(buf)
        table[i] = _File(name, ctypes.cast(buf, ctypes.POINTER(ctypes.c_ubyte)), len(data))

    callback = _ReadCallback()
    if read is not None:
        malloc = _libc().malloc

        def fetch(_context, name, data, size):
            try:
                content = read(name.decode("utf-8", "surrogateescape"))
                if content is None:
                    return 1
                content = content.encode("utf-8") if isinstance(content, str) else bytes(content)
                block = malloc(max(len(content), 1))
                if not block:
                    return 1
                ctypes.memmove(block, content, len(content))
                data[0] = ctypes.cast(block, ctypes.POINTER(ctypes.c_ubyte))
                size[0] = len(content)
                return 0
            except Exception:  # nothing may unwind through the library
                return 1

        callback = _ReadCallback(fetch)

    result = ctypes.POINTER(_Result)()
    code = lib.velk_run(1 if dos else 0, len(args), argv, table, len(held), callback, None, ctypes.byref(result))
    if code != OK:
        raise VelkError(code)
    try:
        r = result.contents
        written = {}
        for i in range(r.file_count):
            f = r.files[i]
            written[_text(f.name)] = ctypes.string_at(f.data, f.size) if f.size else b""
        diagnostics = []
        for i in range(r.diagnostic_count):
            d = r.diagnostics[i]
            diagnostics.append(Diagnostic(_text(d.file), d.line, _text(d.macro), d.number, _text(d.text),
                                          getattr(d, "pass"), bool(d.warning)))
        return Result(r.exit_code, _text(r.console_out), _text(r.console_err), written, diagnostics)
    finally:
        lib.velk_free_result(result)


_libc_handle = None


def _libc():
    # The buffers handed to the library through read() are released by it
    # with free(): they come from the malloc() that free() pairs with, the
    # one the process resolves (which a preloaded allocator may replace).
    global _libc_handle
    if _libc_handle is None:
        if os.name == "posix":
            libc = ctypes.CDLL(None)
        else:
            libc = ctypes.CDLL(ctypes.util.find_library("c"))
        libc.malloc.restype = ctypes.c_void_p
        libc.malloc.argtypes = [ctypes.c_size_t]
        _libc_handle = libc
    return _libc_handle
