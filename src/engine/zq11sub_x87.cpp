// Two pixels at once: one pixel's step is a chain of dependent x87 operations that leaves the
// x87 arithmetic pipes idle most of the time, so a second pixel fills the gaps. Both lanes, the
// real parts of both lanes' c and two temporaries fit the eight-register stack: an extended
// value cannot be an arithmetic operand in memory, and loading one costs more than a step's
// arithmetic, so c stays in a register for the whole pixel and the escape bound, a double, is
// compared from memory instead. Finished pixels are replaced and cycles looked for without
// leaving the loop, which is what pays on views where most pixels escape after a few steps.
#include "engine/zq11sub_x87.h"

#include <cstddef>

static_assert(offsetof(ZqX87Row, lane) == 0, "lane 0's fields are addressed from the row");
static_assert(offsetof(ZqX87Start, cx) == 0 && offsetof(ZqX87Start, u0) == 16 &&
                  sizeof(ZqX87Start) == 32,
              "the start's layout is written out in the x87 code");

// The x87 code is laid out by hand: one instruction a line, the stack after it alongside; u v
// is the lane in hand, U V the other lane, u0 v0 a new start, c0 c1 the real parts of lane 0's
// and lane 1's c.
// clang-format off

// Lane 1's fields lie one lane further on.
#define ZQ_X87_L0 ""
#define ZQ_X87_L1 "+%c[lane]"

// One step of the lane on top: [u, v, U, V, c0, c1] -> [U, V, u', v', c0, c1], so running it
// twice steps lane 0 then lane 1 and gives back the starting order; CX is where the lane's c
// lies, st(4) for lane 0 and st(5) for lane 1. Jumps to ESC, with the stack
// [vv, uv, uu, U, V, c0, c1], when the test escapes.
#define ZQ_X87_STEP(CX, ESC)                                                                   \
    "fld %%st(0)\n\t"                   /* u u v                          */                   \
    "fmul %%st(2), %%st\n\t"            /* uv u v                         */                   \
    "fxch %%st(1)\n\t"                  /* u uv v                         */                   \
    "fmul %%st(0), %%st\n\t"            /* uu uv v                        */                   \
    "fxch %%st(2)\n\t"                  /* v uv uu                        */                   \
    "fmul %%st(0), %%st\n\t"            /* vv uv uu                       */                   \
    "fld %%st(2)\n\t"                   /* uu vv uv uu U V c0 c1          */                   \
    "fadd %%st(1), %%st\n\t"            /* s vv uv uu U V c0 c1           */                   \
    "fcompl %c[four](%[p])\n\t"         /* vv uv uu U V c0 c1             */                   \
    "fnstsw %%ax\n\t"                                                                          \
    "testb $1, %%ah\n\t"                /* C0 clear: s >= 4, not a NaN    */                   \
    "jz " ESC "\n\t"                                                                           \
    "fxch %%st(2)\n\t"                  /* uu uv vv                       */                   \
    "fsub %%st(2), %%st\n\t"            /* uu-vv uv vv                    */                   \
    "fxch %%st(1)\n\t"                  /* uv uu-vv vv                    */                   \
    "fadd %%st(0), %%st\n\t"            /* 2uv uu-vv vv                   */                   \
    "faddl %c[cy](%[p])\n\t"            /* v' uu-vv vv U V c0 c1          */                   \
    "fxch %%st(4)\n\t"                  /* V uu-vv vv U v' c0 c1          */                   \
    "fstp %%st(2)\n\t"                  /* uu-vv V U v' c0 c1             */                   \
    "fadd %%st(" CX "), %%st\n\t"       /* u' V U v' c0 c1                */                   \
    "fxch %%st(2)\n\t"                  /* U V u' v' c0 c1                */

// Writes the lane's record for count C.
#define ZQ_X87_RECORD(L, C)                                                                    \
    "mov " C ", %k[t]\n\t"                                                                     \
    "and %c[mask](%[p]), %k[t]\n\t"                                                            \
    "or $0x01000000, %k[t]\n\t"                                                                \
    "mov %c[rec]" L "(%[p]), %[t2]\n\t"                                                        \
    "mov %k[t], (%[t2])\n\t"

// Gives the lane the next start: its c goes to st(CX), counted with c itself pushed on top,
// then [u0, v0] is pushed. Jumps to NONE, the stack untouched, when none is left.
#define ZQ_X87_TAKE(L, C, CX, NONE)                                                            \
    "mov %c[next](%[p]), %[t]\n\t"                                                             \
    "cmp %c[end](%[p]), %[t]\n\t"                                                              \
    "jae " NONE "\n\t"                                                                         \
    "mov %[t], %c[cx]" L "(%[p])\n\t"                                                          \
    "fldt (%[t])\n\t"                                                                          \
    "fstp %%st(" CX ")\n\t"                                                                    \
    "fldl %c[v0](%[p])\n\t"                                                                    \
    "fldl 16(%[t])\n\t"                                                                        \
    "add $32, %[t]\n\t"                                                                        \
    "mov %[t], %c[next](%[p])\n\t"                                                             \
    "mov %c[nrec](%[p]), %[t]\n\t"                                                             \
    "mov %[t], %c[rec]" L "(%[p])\n\t"                                                         \
    "add $4, %[t]\n\t"                                                                         \
    "mov %[t], %c[nrec](%[p])\n\t"                                                             \
    "mov $1, " C "\n\t"

// Brent's look for the lane whose u is at st(U) and v at st(V) = st(U + 1), V1 being V + 1: a
// state equal to the snapshot of the same pixel has been tested before, so the orbit cycles
// and never escapes (jump to CYCLE). The snapshot moves to the current state after `window`
// looks and the window doubles; a lane with a new pixel takes its first snapshot.
#define ZQ_X87_LOOK(L, U, V, V1, CYCLE)                                                        \
    "mov %c[rec]" L "(%[p]), %[t]\n\t"                                                         \
    "cmp %c[srec]" L "(%[p]), %[t]\n\t"                                                        \
    "jne 50f\n\t"                                                                              \
    "fldt %c[su]" L "(%[p])\n\t"                                                               \
    "fucomip %%st(" V "), %%st\n\t"                                                            \
    "jne 51f\n\t"                                                                              \
    "jp 51f\n\t"                                                                               \
    "fldt %c[sv]" L "(%[p])\n\t"                                                               \
    "fucomip %%st(" V1 "), %%st\n\t"                                                           \
    "jne 51f\n\t"                                                                              \
    "jp 51f\n\t"                                                                               \
    "jmp " CYCLE "\n"                                                                          \
    "51:\n\t"                                                                                  \
    "incl %c[looks]" L "(%[p])\n\t"                                                            \
    "mov %c[looks]" L "(%[p]), %k[t]\n\t"                                                      \
    "cmp %c[window]" L "(%[p]), %k[t]\n\t"                                                     \
    "jb 53f\n\t"                                                                               \
    "shll %c[window]" L "(%[p])\n\t"                                                           \
    "jmp 52f\n"                                                                                \
    "50:\n\t"                                                                                  \
    "mov %[t], %c[srec]" L "(%[p])\n\t"                                                        \
    "movl $1, %c[window]" L "(%[p])\n"                                                         \
    "52:\n\t"                                                                                  \
    "movl $0, %c[looks]" L "(%[p])\n\t"                                                        \
    "fld %%st(" U ")\n\t"                                                                      \
    "fstpt %c[su]" L "(%[p])\n\t"                                                              \
    "fld %%st(" V ")\n\t"                                                                      \
    "fstpt %c[sv]" L "(%[p])\n"                                                                \
    "53:\n\t"

// Stores the lane's z from the top of the stack.
#define ZQ_X87_SAVE(L)                                                                         \
    "fstpt %c[u]" L "(%[p])\n\t"                                                               \
    "fstpt %c[v]" L "(%[p])\n\t"

int zq_x87_row(ZqX87Row &r) {
    std::uintptr_t t, t2;
    asm volatile(
        "mov %c[cx]" ZQ_X87_L1 "(%[p]), %[t2]\n\t"
        "fldt (%[t2])\n\t"
        "mov %c[cx]" ZQ_X87_L0 "(%[p]), %[t2]\n\t"
        "fldt (%[t2])\n\t"
        "fldt %c[v]" ZQ_X87_L1 "(%[p])\n\t"
        "fldt %c[u]" ZQ_X87_L1 "(%[p])\n\t"
        "fldt %c[v]" ZQ_X87_L0 "(%[p])\n\t"
        "fldt %c[u]" ZQ_X87_L0 "(%[p])\n"       // u v U V c0 c1, lane 0 in hand

        "1:\n\t"
        ZQ_X87_STEP("4", "20f")
        "inc %[c0]\n\t"
        "cmp %c[limit](%[p]), %[c0]\n\t"
        "ja 21f\n"
        "2:\n\t"
        ZQ_X87_STEP("5", "22f")
        "inc %[c1]\n\t"
        "cmp %c[limit](%[p]), %[c1]\n\t"
        "ja 23f\n"
        "3:\n\t"
        "dec %[left]\n\t"
        "jnz 1b\n\t"
        "mov %c[look](%[p]), %[left]\n\t"       // u v U V c0 c1, lane 0 in hand
        ZQ_X87_LOOK(ZQ_X87_L0, "0", "1", "2", "24f")
        "60:\n\t"
        ZQ_X87_LOOK(ZQ_X87_L1, "2", "3", "4", "23f")
        "jmp 1b\n"

        "20:\n\t"                               // lane 0 escaped: vv uv uu U V c0 c1
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"                      // U V c0 c1
        ZQ_X87_RECORD(ZQ_X87_L0, "%[c0]")
        ZQ_X87_TAKE(ZQ_X87_L0, "%[c0]", "3", "30f") // u0 v0 U V c0 c1
        "jmp 1b\n"
        "21:\n\t"                               // lane 0 at its limit: U V u v c0 c1
        "xor %[c0], %[c0]\n\t"
        ZQ_X87_RECORD(ZQ_X87_L0, "%[c0]")
        ZQ_X87_TAKE(ZQ_X87_L0, "%[c0]", "5", "31f") // u0 v0 U V u v c0 c1
        "fstp %%st(4)\n\t"
        "fstp %%st(4)\n\t"                      // U V u0 v0 c0 c1
        "jmp 2b\n"
        "24:\n\t"                               // lane 0 cycles: u v U V c0 c1
        "xor %[c0], %[c0]\n\t"
        ZQ_X87_RECORD(ZQ_X87_L0, "%[c0]")
        ZQ_X87_TAKE(ZQ_X87_L0, "%[c0]", "5", "34f") // u0 v0 u v U V c0 c1
        "fstp %%st(2)\n\t"
        "fstp %%st(2)\n\t"                      // u0 v0 U V c0 c1
        "jmp 60b\n"

        "22:\n\t"                               // lane 1 escaped: vv uv uu U V c0 c1
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"                      // U V c0 c1
        ZQ_X87_RECORD(ZQ_X87_L1, "%[c1]")
        ZQ_X87_TAKE(ZQ_X87_L1, "%[c1]", "4", "32f") // u0 v0 U V c0 c1
        "jmp 2b\n"
        "23:\n\t"                               // lane 1 at its limit or cycling: U V u v c0 c1
        "xor %[c1], %[c1]\n\t"
        ZQ_X87_RECORD(ZQ_X87_L1, "%[c1]")
        ZQ_X87_TAKE(ZQ_X87_L1, "%[c1]", "6", "33f") // u0 v0 U V u v c0 c1
        "fstp %%st(4)\n\t"
        "fstp %%st(4)\n\t"                      // U V u0 v0 c0 c1
        "jmp 3b\n"

        "34:\n\t"                               // lane 0 free: u v U V c0 c1
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n"
        "30:\n\t"                               // lane 0 free: U V c0 c1
        ZQ_X87_SAVE(ZQ_X87_L1)
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "xor %k[t], %k[t]\n\t"
        "jmp 9f\n"
        "31:\n\t"                               // lane 0 free: U V u v c0 c1
        ZQ_X87_SAVE(ZQ_X87_L1)
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "xor %k[t], %k[t]\n\t"
        "jmp 9f\n"
        "33:\n\t"                               // lane 1 free: U V u v c0 c1
        "fxch %%st(2)\n\t"
        "fstp %%st(0)\n\t"
        "fxch %%st(2)\n\t"
        "fstp %%st(0)\n"
        "32:\n\t"                               // lane 1 free: U V c0 c1
        ZQ_X87_SAVE(ZQ_X87_L0)
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "mov $1, %k[t]\n"
        "9:\n\t"
        : [c0] "+r"(r.lane[0].count), [c1] "+r"(r.lane[1].count), [left] "+r"(r.left),
          [t] "=&r"(t), [t2] "=&r"(t2)
        : [p] "r"(&r), [lane] "i"(sizeof(ZqX87Lane)),
          [u] "i"(offsetof(ZqX87Lane, u)), [v] "i"(offsetof(ZqX87Lane, v)),
          [su] "i"(offsetof(ZqX87Lane, su)), [sv] "i"(offsetof(ZqX87Lane, sv)),
          [cx] "i"(offsetof(ZqX87Lane, cx)), [rec] "i"(offsetof(ZqX87Lane, rec)),
          [srec] "i"(offsetof(ZqX87Lane, snap_rec)), [looks] "i"(offsetof(ZqX87Lane, looks)),
          [window] "i"(offsetof(ZqX87Lane, window)),
          [next] "i"(offsetof(ZqX87Row, next)), [end] "i"(offsetof(ZqX87Row, end)),
          [nrec] "i"(offsetof(ZqX87Row, next_rec)), [v0] "i"(offsetof(ZqX87Row, v0)),
          [cy] "i"(offsetof(ZqX87Row, cy)), [four] "i"(offsetof(ZqX87Row, four)),
          [limit] "i"(offsetof(ZqX87Row, limit)), [mask] "i"(offsetof(ZqX87Row, mask)),
          [look] "i"(offsetof(ZqX87Row, look))
        : "memory", "cc", "rax", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    return static_cast<int>(t);
}

// clang-format on
