/*
 * VELK as a library: the assembler engine for the 8080 family (8080, 8085,
 * Z80, Z80 with index-byte registers, Z180, partial Z280), callable from C,
 * C++ and any language with a C foreign-function interface.
 *
 * Two ways in:
 *   - An engine (velk_open ... velk_close) assembles source text held in
 *     memory at an address and hands back the bytes, as a debugger or an
 *     emulator needs it.
 *   - velk_run does what the velk program does for an argument list, over
 *     files given in memory or read through a callback, and hands back every
 *     file it would write, its console text and its diagnostics.
 *
 * No call prints, aborts or exits the process. Errors are returned. Memory
 * the library hands out is released with the matching velk_free... call.
 * An engine may be used by one thread at a time; different engines (and
 * velk_run calls) may be used in different threads at once: the library
 * has no global state.
 */
#ifndef VELK_VELK_H
#define VELK_VELK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(VELK_SHARED)
#if defined(VELK_BUILDING)
#define VELK_API __declspec(dllexport)
#else
#define VELK_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VELK_API __attribute__((visibility("default")))
#else
#define VELK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. 0 is success; 1 to 28 are the assembler's own error numbers
 * (the first error of the source); the negative codes are the library's. */
#define VELK_OK 0
#define VELK_ERROR_ARGUMENT (-1) /* a null pointer or an argument out of range */
#define VELK_ERROR_LEVEL (-2)    /* a processor level other than 0 to 5 */
#define VELK_ERROR_LIMIT (-3)    /* a runaway source reached a bound of the run */
#define VELK_ERROR_FAILED (-4)   /* the run failed otherwise (see velk_last_error) */
#define VELK_ERROR_MEMORY 10     /* memory ran out: the assembler's error 10 */

/* Processor levels, as the -x option numbers them. */
#define VELK_8080 0
#define VELK_8085 1
#define VELK_Z80 2
#define VELK_Z80_INDEX_BYTES 3
#define VELK_Z180 4
#define VELK_Z280 5

typedef struct velk_engine velk_engine;

/* Creates an engine for processor `level` (0 8080 ... 5 Z280) and stores it
 * in *engine. Returns 0, VELK_ERROR_LEVEL for a level out of range, or
 * VELK_ERROR_ARGUMENT when engine is null (*engine is then untouched).
 * Release the engine with velk_close. */
VELK_API int velk_open(int level, velk_engine **engine);

/* Engine options, taking effect from the next velk_asm. */
#define VELK_OPTION_IGNORE_CASE 1 /* value 1: mnemonics, directives and registers in any case (-i) */
#define VELK_OPTION_OPTIMIZE 2    /* value 0: keep jumps and calls as written (-n); 1 (default): optimise */
#define VELK_OPTION_FILL 3        /* value 0 to 255: the byte in gaps between the bytes placed (default 0xFF) */

/* Sets an option of the engine. Returns 0, or VELK_ERROR_ARGUMENT for a null
 * engine, an unknown option or a value out of range. */
VELK_API int velk_option(velk_engine *engine, int option, int value);

/* Assembles `source` (zero-terminated; any number of lines, the same
 * language as a source file) as if it stood after `org address`, with both
 * passes. A line may start with its statement: one whose first word is a
 * mnemonic or a directive (followed by a blank, a comment or the line's end)
 * is that statement, so "ld a,(ix+5)" needs no blank in front. A label is
 * written with a colon ("loop: djnz loop") or, as in a source file, as any
 * other word in column 1 ("loop djnz loop"). On success stores in *bytes a
 * buffer of *size bytes: from `address` to the last byte placed, gaps
 * filled with the fill byte. The buffer is the caller's: release it with
 * velk_free. A source that places nothing gives *bytes = NULL, *size = 0.
 * Returns 0, or the number of the first error (1 to 28), or a negative
 * VELK_ERROR_... code; *bytes and *size are then NULL and 0. The text of
 * the error is velk_last_error. address must be below 0x10000. */
VELK_API int velk_asm(velk_engine *engine, const char *source, uint32_t address, unsigned char **bytes,
                      size_t *size);

/* The report line of the error velk_asm returned last, for example
 * "\"source\",3 : Value not within allowed range." (the source is named
 * "source"), or "" when the last velk_asm succeeded. The text belongs to
 * the engine and stays valid until its next call. A null engine gives "". */
VELK_API const char *velk_last_error(const velk_engine *engine);

/* After a successful velk_asm: stores in *value the value of the symbol
 * `name` (a label, equate or set variable) of that source. Returns 0, or
 * VELK_ERROR_ARGUMENT for a null argument or a name that the source did not
 * define. */
VELK_API int velk_symbol(const velk_engine *engine, const char *name, int32_t *value);

/* Releases a buffer from velk_asm. A null pointer is ignored. */
VELK_API void velk_free(unsigned char *bytes);

/* Releases the engine. A null pointer is ignored. */
VELK_API void velk_close(velk_engine *engine);

/* ---- The whole run ---- */

/* A file, given to velk_run or written by it. */
typedef struct velk_file {
    const char *name;
    const unsigned char *data;
    size_t size;
} velk_file;

/* Reads a file that velk_run needs and is not among its files: store a
 * buffer from malloc() in *data and its size in *size and return 0 (the
 * library frees the buffer), or return nonzero when there is no such
 * file. */
typedef int (*velk_read_callback)(void *context, const char *name, unsigned char **data, size_t *size);

/* One diagnostic of a run, in the order reported. */
typedef struct velk_diagnostic {
    const char *file;  /* the source file ("" for a report outside any file) */
    int line;          /* its line (0 outside any file) */
    const char *macro; /* the macro being expanded, or "" */
    int number;        /* the error number 1 to 28, or 0 (undefined labels, limits, the warning) */
    const char *text;  /* the message as reported, without the final "." */
    int pass;          /* 1 or 2 */
    int warning;       /* 1 for a warning, 0 for an error */
} velk_diagnostic;

/* What a run gave. Everything in it belongs to it until velk_free_result. */
typedef struct velk_result {
    int exit_code;              /* as the program's exit status */
    const char *console_out;    /* standard output, exactly as the program writes it */
    const char *console_err;    /* standard error */
    const velk_file *files;     /* the files written, in the order first written */
    size_t file_count;
    const velk_diagnostic *diagnostics;
    size_t diagnostic_count;
    void *internal_; /* the library's; leave it alone */
} velk_result;

/* Runs the assembler as the velk program (dos = 0) or the velk-dos program
 * (dos = 1) with the argument list `args` (argc entries, without the program
 * name). Files are read from `files` (file_count entries, matched by name)
 * and then through `read` when it is not null; nothing is read from or
 * written to disk. Stores the result in *result, to be released with
 * velk_free_result. Returns 0, or VELK_ERROR_ARGUMENT for a null result or
 * a null entry among args or files (the run's own failures are in its exit
 * code and diagnostics). */
VELK_API int velk_run(int dos, int argc, const char *const *args, const velk_file *files, size_t file_count,
                      velk_read_callback read, void *context, velk_result **result);

/* Releases a result of velk_run. A null pointer is ignored. */
VELK_API void velk_free_result(velk_result *result);

/* The library's version, for example "1.40". */
VELK_API const char *velk_version(void);

#ifdef __cplusplus
}
#endif

#endif /* VELK_VELK_H */
