/* Assembling Z80 code held in memory with libvelk, as a debugger or an
 * emulator does: a few lines at 0x8000, their bytes, a label's value, and
 * the report of a line that does not assemble. */
#include <stdio.h>
#include <stdlib.h>

#include <velk/velk.h>

static const char program[] =
    "        ld hl,table\n"
    "        ld b,3\n"
    "loop:   ld a,(hl)\n"
    "        inc hl\n"
    "        djnz loop\n"
    "        ret\n"
    "table:  db 1,2,3\n";

/* Column 1 is the label column: instructions are indented. */
static const char faulty[] =
    "        ld hl,table\n"
    "        ld a,300\n"
    "table:  db 0\n";

static void print_bytes(uint32_t address, const unsigned char *bytes, size_t size) {
    printf("%04x:", (unsigned)address);
    for (size_t i = 0; i < size; ++i) printf(" %02x", bytes[i]);
    printf("\n");
}

int main(void) {
    velk_engine *engine = NULL;
    int code = velk_open(VELK_Z80, &engine);
    if (code != VELK_OK) {
        fprintf(stderr, "velk_open: %d\n", code);
        return 1;
    }

    const uint32_t address = 0x8000;
    unsigned char *bytes = NULL;
    size_t size = 0;
    code = velk_asm(engine, program, address, &bytes, &size);
    if (code != VELK_OK) {
        fprintf(stderr, "error %d: %s\n", code, velk_last_error(engine));
        velk_close(engine);
        return 1;
    }
    print_bytes(address, bytes, size);
    velk_free(bytes);

    /* The symbols stay readable until the next velk_asm. */
    const char *names[] = {"loop", "table"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        int32_t value = 0;
        if (velk_symbol(engine, names[i], &value) != VELK_OK) {
            fprintf(stderr, "symbol %s not defined\n", names[i]);
            velk_close(engine);
            return 1;
        }
        printf("%s = 0x%04x\n", names[i], (unsigned)value);
    }

    /* A failed assembly hands back no bytes: the code is the assembler's
     * error number, the text its report line. */
    code = velk_asm(engine, faulty, address, &bytes, &size);
    if (code == VELK_OK) {
        fprintf(stderr, "the faulty source assembled\n");
        velk_free(bytes);
        velk_close(engine);
        return 1;
    }
    printf("error %d: %s\n", code, velk_last_error(engine));

    velk_close(engine);
    return 0;
}
