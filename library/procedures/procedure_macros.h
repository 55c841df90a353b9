// Preprocessor helpers for expanding procedures.def: unpacking the
// parenthesised lists of a row, applying a macro to each named flag, and
// telling a zero argument count from the others.
#pragma once

#define QZ_PROC_UNPACK(...) __VA_ARGS__
#define QZ_PROC_CAT(a, b) QZ_PROC_CAT_(a, b)
#define QZ_PROC_CAT_(a, b) a##b

// QZ_PROC_FOR_EACH(M, x, a, b, ...) gives M##a(x) M##b(x) ..., for one to
// six items. A row without flags lists the single item `none`.
#define QZ_PROC_NARGS(...) QZ_PROC_NARGS_(__VA_ARGS__, 6, 5, 4, 3, 2, 1, )
#define QZ_PROC_NARGS_(a, b, c, d, e, f, n, ...) n
#define QZ_PROC_FOR_EACH(M, x, ...) \
  QZ_PROC_CAT(QZ_PROC_FE_, QZ_PROC_NARGS(__VA_ARGS__))(M, x, __VA_ARGS__)
#define QZ_PROC_FE_1(M, x, a) M##a(x)
#define QZ_PROC_FE_2(M, x, a, b) M##a(x) M##b(x)
#define QZ_PROC_FE_3(M, x, a, b, c) M##a(x) M##b(x) M##c(x)
#define QZ_PROC_FE_4(M, x, a, b, c, d) M##a(x) M##b(x) M##c(x) M##d(x)
#define QZ_PROC_FE_5(M, x, a, b, c, d, e) M##a(x) M##b(x) M##c(x) M##d(x) M##e(x)
#define QZ_PROC_FE_6(M, x, a, b, c, d, e, f) M##a(x) M##b(x) M##c(x) M##d(x) M##e(x) M##f(x)

// QZ_PROC_IS_ZERO(n) is 1 for the literal 0 and 0 for any other literal.
#define QZ_PROC_SECOND(a, b, ...) b
#define QZ_PROC_PROBE(...) QZ_PROC_SECOND(__VA_ARGS__, 0, )
#define QZ_PROC_ZERO_0 ~, 1
#define QZ_PROC_IS_ZERO(n) QZ_PROC_PROBE(QZ_PROC_CAT(QZ_PROC_ZERO_, n))

// Keeps a declaration's argument table in the library, under its own name,
// even where the compiler could fold every read of it.
#define QZ_PROC_KEEP __attribute__((used))
