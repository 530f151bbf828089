// Token numbers of the operand grammar. A terminal's number is its index in
// the terminal-name table; the scanner returns these numbers and the grammar
// file lists the terminals in exactly this order.
#pragma once

namespace velk::i80 {

enum Token : int {
    T_error = 0,
    T_number = 1,
    T_string = 2,
    T_newline = 3,
    T_newline2 = 4,
    T_identifier = 5,
    // class tokens, one per statement class
    T_struct_class = 6,
    T_cmap = 7,
    T_expression = 8,
    T_bytelist = 9,
    T_wordlist = 10,
    T_optexpr = 11,
    T_text = 12,
    T_blank = 13,
    T_jump = 14,
    T_bitinstr = 15,
    T_pushregs = 16,
    T_popregs = 17,
    T_opta = 18,
    T_op8 = 19,
    T_op16 = 20,
    T_incdec = 21,
    T_ex = 22,
    T_input = 23,
    T_output = 24,
    T_load = 25,
    T_ret = 26,
    T_shift = 27,
    T_tsti = 28,
    T_call = 29,
    T_set = 30,
    T_mult = 31,
    T_tstio = 32,
    T_afprime = 33,
    // operators and punctuation
    T_not = 34,        // !
    T_ne = 35,         // !=
    T_dollar = 36,     // $
    T_percent = 37,    // %
    T_amp = 38,        // &
    T_andand = 39,     // &&
    T_lparen = 40,     // (
    T_rparen = 41,     // )
    T_star = 42,       // *
    T_plus = 43,       // +
    T_comma = 44,      // ,
    T_minus = 45,      // -
    T_slash = 46,      // /
    T_colon = 47,      // :
    T_semicolon = 48,  // ;
    T_lt = 49,         // <
    T_shl = 50,        // <<
    T_le = 51,         // <=
    T_assign = 52,     // =
    T_gt = 53,         // >
    T_ge = 54,         // >=
    T_shr = 55,        // >>
    T_lbracket = 56,   // [
    T_rbracket = 57,   // ]
    T_caret = 58,      // ^
    // keywords, sorted by byte value (the scanner's keyword list)
    T_a = 59,
    T_af = 60,
    T_align = 61,
    T_b = 62,
    T_bc = 63,
    T_c = 64,
    T_d = 65,
    T_db = 66,
    T_dd = 67,
    T_de = 68,
    T_ds = 69,
    T_dw = 70,
    T_e = 71,
    T_end = 72,
    T_h = 73,
    T_hi = 74,
    T_hl = 75,
    T_i = 76,
    T_ix = 77,
    T_ixh = 78,
    T_ixl = 79,
    T_iy = 80,
    T_iyh = 81,
    T_iyl = 82,
    T_l = 83,
    T_label = 84,
    T_lo = 85,
    T_m = 86,
    T_nc = 87,
    T_ns = 88,
    T_nv = 89,
    T_nz = 90,
    T_p = 91,
    T_pe = 92,
    T_po = 93,
    T_r = 94,
    T_s = 95,
    T_sp = 96,
    T_struct = 97,
    T_v = 98,
    T_xh = 99,
    T_xl = 100,
    T_yh = 101,
    T_yl = 102,
    T_z = 103,
    T_bar = 104,       // |
    T_barbar = 105,    // ||
    T_tilde = 106,     // ~
    TerminalCount = 107,
    FirstKeyword = T_a,
    LastKeyword = T_z,
    T_end_of_input = 1000,
};

// Constants other components use so that they need not know the numbering.
inline constexpr int Colon = T_colon;
inline constexpr int AssignToken = T_assign;
inline constexpr int CommaToken = T_comma;

}  // namespace velk::i80
