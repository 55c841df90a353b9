// Preprocessor iteration over argument lists, for the tables of this folder:
// QZ_REF_COUNT(...) is the number of arguments (1 to 64), and
// QZ_REF_FOR_EACH(M, ...) expands M(x) for every argument x in order.
#pragma once

// Expands a caller's macro over an argument list by picking one of 64 numbered macros from the
// list's length and letting each hand the remainder to the number below. The length is read from
// position: the arguments go in front of a descending run of numbers, and the number that lands in
// the 65th place is the count. That count is pasted to the prefix QZ_REF_FE_ to name the starting
// step. The number run, the placeholders and the chain share the limit of 64 and have to be
// extended together.
#define QZ_REF_CAT(A, B) QZ_REF_CAT_I(A, B)
// Operands of ## are pasted as written, so the outer macro is there to expand them first; pasting
// directly would give the name QZ_REF_FE_QZ_REF_COUNT instead of, say, QZ_REF_FE_3.
#define QZ_REF_CAT_I(A, B) A##B

// Each argument pushes the numbers one place right: for a, b, c the values 64 down to 4 fill
// places 4 to 64, and 3 falls on N. The final ~ leaves something for the ellipsis when a single
// argument puts 1 on N. An empty list also counts as 1, since it passes one empty argument.
#define QZ_REF_COUNT(...)                                                                         \
  QZ_REF_COUNT_I(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, \
                 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,  \
                 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, \
                 6, 5, 4, 3, 2, 1, ~)
// With 65 or more arguments, N is the caller's own 65th argument and no longer a count.
#define QZ_REF_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, \
                       _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32,  \
                       _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47,  \
                       _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62,  \
                       _63, _64, N, ...)                                                           \
  N

// The expansions follow one another with nothing between them, so M brings its own comma or
// semicolon, as the link macros of global_links.h do. M cannot itself use QZ_REF_FOR_EACH, because
// a macro is not expanded again inside its own expansion.
#define QZ_REF_FOR_EACH(M, ...) QZ_REF_CAT(QZ_REF_FE_, QZ_REF_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
// Ends the chain: it takes exactly one argument and calls no further step.
#define QZ_REF_FE_1(M, X) M(X)
// Numbered steps stand in for recursion: QZ_REF_FE_2(M, a, b) becomes M(a) QZ_REF_FE_1(M, b), then
// M(a) M(b).
#define QZ_REF_FE_2(M, X, ...) M(X) QZ_REF_FE_1(M, __VA_ARGS__)
#define QZ_REF_FE_3(M, X, ...) M(X) QZ_REF_FE_2(M, __VA_ARGS__)
#define QZ_REF_FE_4(M, X, ...) M(X) QZ_REF_FE_3(M, __VA_ARGS__)
#define QZ_REF_FE_5(M, X, ...) M(X) QZ_REF_FE_4(M, __VA_ARGS__)
#define QZ_REF_FE_6(M, X, ...) M(X) QZ_REF_FE_5(M, __VA_ARGS__)
#define QZ_REF_FE_7(M, X, ...) M(X) QZ_REF_FE_6(M, __VA_ARGS__)
#define QZ_REF_FE_8(M, X, ...) M(X) QZ_REF_FE_7(M, __VA_ARGS__)
#define QZ_REF_FE_9(M, X, ...) M(X) QZ_REF_FE_8(M, __VA_ARGS__)
#define QZ_REF_FE_10(M, X, ...) M(X) QZ_REF_FE_9(M, __VA_ARGS__)
#define QZ_REF_FE_11(M, X, ...) M(X) QZ_REF_FE_10(M, __VA_ARGS__)
#define QZ_REF_FE_12(M, X, ...) M(X) QZ_REF_FE_11(M, __VA_ARGS__)
#define QZ_REF_FE_13(M, X, ...) M(X) QZ_REF_FE_12(M, __VA_ARGS__)
#define QZ_REF_FE_14(M, X, ...) M(X) QZ_REF_FE_13(M, __VA_ARGS__)
#define QZ_REF_FE_15(M, X, ...) M(X) QZ_REF_FE_14(M, __VA_ARGS__)
#define QZ_REF_FE_16(M, X, ...) M(X) QZ_REF_FE_15(M, __VA_ARGS__)
#define QZ_REF_FE_17(M, X, ...) M(X) QZ_REF_FE_16(M, __VA_ARGS__)
#define QZ_REF_FE_18(M, X, ...) M(X) QZ_REF_FE_17(M, __VA_ARGS__)
#define QZ_REF_FE_19(M, X, ...) M(X) QZ_REF_FE_18(M, __VA_ARGS__)
#define QZ_REF_FE_20(M, X, ...) M(X) QZ_REF_FE_19(M, __VA_ARGS__)
#define QZ_REF_FE_21(M, X, ...) M(X) QZ_REF_FE_20(M, __VA_ARGS__)
#define QZ_REF_FE_22(M, X, ...) M(X) QZ_REF_FE_21(M, __VA_ARGS__)
#define QZ_REF_FE_23(M, X, ...) M(X) QZ_REF_FE_22(M, __VA_ARGS__)
#define QZ_REF_FE_24(M, X, ...) M(X) QZ_REF_FE_23(M, __VA_ARGS__)
#define QZ_REF_FE_25(M, X, ...) M(X) QZ_REF_FE_24(M, __VA_ARGS__)
#define QZ_REF_FE_26(M, X, ...) M(X) QZ_REF_FE_25(M, __VA_ARGS__)
#define QZ_REF_FE_27(M, X, ...) M(X) QZ_REF_FE_26(M, __VA_ARGS__)
#define QZ_REF_FE_28(M, X, ...) M(X) QZ_REF_FE_27(M, __VA_ARGS__)
#define QZ_REF_FE_29(M, X, ...) M(X) QZ_REF_FE_28(M, __VA_ARGS__)
#define QZ_REF_FE_30(M, X, ...) M(X) QZ_REF_FE_29(M, __VA_ARGS__)
#define QZ_REF_FE_31(M, X, ...) M(X) QZ_REF_FE_30(M, __VA_ARGS__)
#define QZ_REF_FE_32(M, X, ...) M(X) QZ_REF_FE_31(M, __VA_ARGS__)
#define QZ_REF_FE_33(M, X, ...) M(X) QZ_REF_FE_32(M, __VA_ARGS__)
#define QZ_REF_FE_34(M, X, ...) M(X) QZ_REF_FE_33(M, __VA_ARGS__)
#define QZ_REF_FE_35(M, X, ...) M(X) QZ_REF_FE_34(M, __VA_ARGS__)
#define QZ_REF_FE_36(M, X, ...) M(X) QZ_REF_FE_35(M, __VA_ARGS__)
#define QZ_REF_FE_37(M, X, ...) M(X) QZ_REF_FE_36(M, __VA_ARGS__)
#define QZ_REF_FE_38(M, X, ...) M(X) QZ_REF_FE_37(M, __VA_ARGS__)
#define QZ_REF_FE_39(M, X, ...) M(X) QZ_REF_FE_38(M, __VA_ARGS__)
#define QZ_REF_FE_40(M, X, ...) M(X) QZ_REF_FE_39(M, __VA_ARGS__)
#define QZ_REF_FE_41(M, X, ...) M(X) QZ_REF_FE_40(M, __VA_ARGS__)
#define QZ_REF_FE_42(M, X, ...) M(X) QZ_REF_FE_41(M, __VA_ARGS__)
#define QZ_REF_FE_43(M, X, ...) M(X) QZ_REF_FE_42(M, __VA_ARGS__)
#define QZ_REF_FE_44(M, X, ...) M(X) QZ_REF_FE_43(M, __VA_ARGS__)
#define QZ_REF_FE_45(M, X, ...) M(X) QZ_REF_FE_44(M, __VA_ARGS__)
#define QZ_REF_FE_46(M, X, ...) M(X) QZ_REF_FE_45(M, __VA_ARGS__)
#define QZ_REF_FE_47(M, X, ...) M(X) QZ_REF_FE_46(M, __VA_ARGS__)
#define QZ_REF_FE_48(M, X, ...) M(X) QZ_REF_FE_47(M, __VA_ARGS__)
#define QZ_REF_FE_49(M, X, ...) M(X) QZ_REF_FE_48(M, __VA_ARGS__)
#define QZ_REF_FE_50(M, X, ...) M(X) QZ_REF_FE_49(M, __VA_ARGS__)
#define QZ_REF_FE_51(M, X, ...) M(X) QZ_REF_FE_50(M, __VA_ARGS__)
#define QZ_REF_FE_52(M, X, ...) M(X) QZ_REF_FE_51(M, __VA_ARGS__)
#define QZ_REF_FE_53(M, X, ...) M(X) QZ_REF_FE_52(M, __VA_ARGS__)
#define QZ_REF_FE_54(M, X, ...) M(X) QZ_REF_FE_53(M, __VA_ARGS__)
#define QZ_REF_FE_55(M, X, ...) M(X) QZ_REF_FE_54(M, __VA_ARGS__)
#define QZ_REF_FE_56(M, X, ...) M(X) QZ_REF_FE_55(M, __VA_ARGS__)
#define QZ_REF_FE_57(M, X, ...) M(X) QZ_REF_FE_56(M, __VA_ARGS__)
#define QZ_REF_FE_58(M, X, ...) M(X) QZ_REF_FE_57(M, __VA_ARGS__)
#define QZ_REF_FE_59(M, X, ...) M(X) QZ_REF_FE_58(M, __VA_ARGS__)
#define QZ_REF_FE_60(M, X, ...) M(X) QZ_REF_FE_59(M, __VA_ARGS__)
#define QZ_REF_FE_61(M, X, ...) M(X) QZ_REF_FE_60(M, __VA_ARGS__)
#define QZ_REF_FE_62(M, X, ...) M(X) QZ_REF_FE_61(M, __VA_ARGS__)
#define QZ_REF_FE_63(M, X, ...) M(X) QZ_REF_FE_62(M, __VA_ARGS__)
// The highest step, matching the 64 that opens the number run of QZ_REF_COUNT.
#define QZ_REF_FE_64(M, X, ...) M(X) QZ_REF_FE_63(M, __VA_ARGS__)
