#!/usr/bin/env python3
"""The statement shapes of loop bodies, each run by torvik beside its twin in Lua.

    statement_shapes.py TORVIK LUA WORKDIR [NAME-REGEX]

Writes, for every shape of the table below, an Orvik program and a Lua
program that run the same loop body (a condition of compares joined by and
or or, string and indexed operands, calls in arguments, procedures with
locals, ...), once as the program's first loop on globals and once inside a
procedure on its locals. Each must print what its Lua twin prints.

Each Orvik program runs twice, with two pass counts, under
ORVIK_DECODED_LEAVES, which counts the returns of the executer's decoded
runner to its general loop: a body that the runner takes on every pass
leaves the same count whatever the passes, so a count that grows with them
names a statement form that falls back to the general loop. The shapes
that still do so are listed in STILL_LEAVING; a shape listed there that no
longer leaves fails too, so that the list stays true.
"""

import concurrent.futures
import os
import re
import subprocess
import sys

# Passes of the two runs of each shape.
PASSES = (40, 400)

# Shapes (NAME, context) that still leave the decoded runner on passes. A
# statement on matrices or ranges, whose words the plain runner leaves to
# the executer loop (a fused entry that meets a matrix, a range's colon word
# that took the bracket after it, a store of a matrix into a procedure's
# local), goes on in the borrowing runner, which runs such words in place
# and goes on at the entry after them; so does a callee's store into a
# parameter that borrows its caller's matrix. A matrix member that holds one
# number read into a plain variable (`s = pt.x`, `c = pt.y - pt.n`) is a
# 1 x 1 matrix there, which the runner carries through the plain arithmetic
# of its statement and stores as the words would. What still leaves: a
# procedure that returns the constant text it was given (`v = echo("xyz")`):
# the result borrows the caller's text, which the words' return copies.
STILL_LEAVING = {("body_text_echo_call", "first"), ("body_text_echo_call", "proc")}

# ---------------------------------------------------------------------------
# The table.

NUMERIC_OPS = [
    ("<", "<"), ("<=", "<="), (">", ">"), (">=", ">="), ("==", "=="), ("/=", "~="),
    ("!=", "~="), ("lt", "<"), ("le", "<="), ("gt", ">"), ("ge", ">="), ("eq", "=="),
    ("ne", "~="), (".<", "<"), (".<=", "<="), (".>", ">"), (".>=", ">="), (".==", "=="),
    ("./=", "~="), (".!=", "~="),
]
NUMERIC_OPS_NAMES = {
    "<": "lt", "<=": "le", ">": "gt", ">=": "ge", "==": "eq", "/=": "ne", "!=": "nec",
    "lt": "wlt", "le": "wle", "gt": "wgt", "ge": "wge", "eq": "weq", "ne": "wne",
    ".<": "dlt", ".<=": "dle", ".>": "dgt", ".>=": "dge", ".==": "deq", "./=": "dne",
    ".!=": "dnec",
}
STRING_OPS = [
    ("$==", "==", "seq"), ("$/=", "~=", "sne"), ("$!=", "~=", "snec"), ("$<", "<", "slt"),
    ("$<=", "<=", "sle"), ("$>", ">", "sgt"), ("$>=", ">=", "sge"),
]

# Operands: (key, Orvik text, Lua text).
NUMERIC_PAIRS = [
    ("mod_const", ("i % 3", "i % 3"), ("1", "1")),
    ("var_var", ("i", "i"), ("w", "w")),
    ("index_const", ("x[k]", "x[k]"), ("0.4", "0.4")),
    ("call_const", ("f1(i)", "f1(i)"), ("9", "9")),
    ("expr_expr", ("i * 0.5", "i * 0.5"), ("s % 11", "s % 11")),
    ("const_var", ("20", "20"), ("k + i % 30", "k + i % 30")),
]
STRING_PAIRS = [
    ("strsect", ("strsect(t, k, 1)", "string.sub(t, k, k)"), ('"c"', '"c"')),
    ("sa", ("sa[k]", "sa[k]"), ('"key5"', '"key5"')),
    ("call", ("keyof(k)", "keyof(k)"), ('"key5"', '"key5"')),
    ("sa_sa", ("sa[k]", "sa[k]"), ("sa[11 - k]", "sa[11 - k]")),
]

# Compares to join: (key, Orvik, Lua).
ATOMS = {
    "m3": ("i % 3 == 0", "i % 3 == 0"),
    "m5": ("i % 5 == 0", "i % 5 == 0"),
    "m2": ("i % 2 == 0", "i % 2 == 0"),
    "xlo": ("x[k] > 0.25", "x[k] > 0.25"),
    "xhi": ("x[k] < 0.6", "x[k] < 0.6"),
    "slim": ("s < 1e15", "s < 1e15"),
    "iw": ("i > w", "i > w"),
    "sa": ('sa[k] $== "key3"', 'sa[k] == "key3"'),
    "ch": ('strsect(t, k, 1) $== "a"', 'string.sub(t, k, k) == "a"'),
    "f1": ("f1(i) > 5", "f1(i) > 5"),
    "key": ('keyof(k) $/= "key4"', 'keyof(k) ~= "key4"'),
}
JOINS = [
    ("m3", "m5"), ("xlo", "xhi"), ("m2", "slim"), ("sa", "m3"), ("ch", "iw"), ("f1", "xlo"),
    ("m3", "sa"), ("key", "m2"), ("iw", "f1"),
]
TRIPLES = [
    ("or3", "{m3} or {m5} or {m2}"),
    ("and3", "{xlo} and {xhi} and {iw}"),
    ("or_and", "({m3} or {m5}) and {xlo}"),
    ("and_or", "{m2} and {slim} or {sa}"),
    ("or_par_and", "{m3} or ({ch} and {iw})"),
    ("not", "not ({m3} or {xlo})"),
    ("not_and", "not ({m2}) and {f1}"),
]

# Whole bodies that are not a condition: (key, Orvik, Lua).
BODIES = [
    ("compare_value", "y = i % 3 == 0; s = s + y;", "y = b2n(i % 3 == 0); s = s + y"),
    ("string_compare_value", 'c = c + (sa[k] $== "key3");', 'c = c + b2n(sa[k] == "key3")'),
    ("hit_of_call", 'c = c + is_hit(keyof(k), "key7");', 'c = c + is_hit(keyof(k), "key7")'),
    ("calls_in_calls", "s = add3(add3(s, i, 0), 1, add3(i, -i, -1));",
     "s = add3(add3(s, i, 0), 1, add3(i, -i, -1))"),
    ("expression_arguments", "s = lin3(i * 0.5, s * 0.5, i % 7 + 1);",
     "s = lin3(i * 0.5, s * 0.5, i % 7 + 1)"),
    ("local_in_branches", "s = s + clamp3(i % 50, 10, 30);", "s = s + clamp3(i % 50, 10, 30)"),
    ("takeuchi", "s = s + tak(k % 5 + 3, k % 3, 1);", "s = s + tak(k % 5 + 3, k % 3, 1)"),
    ("vector_recursion", "s = s + rsum(x, 1, k);", "s = s + rsum(x, 1, k)"),
    ("recursion", "s = s + fib(k % 8);", "s = s + fib(k % 8)"),
    ("call_times", "s = s + f1(i) * 2 - f1(k);", "s = s + f1(i) * 2 - f1(k)"),
    ("element_update", "x[k] = x[k] * 0.5 + 0.25; s = s + x[k];",
     "x[k] = x[k] * 0.5 + 0.25; s = s + x[k]"),
    ("string_append", 'u = u $+ "ab"; c = strlen(u);', 'u = u .. "ab"; c = #u'),
    ("elseif", "if i % 3 == 0; s = s + 1; elseif i % 3 == 1; s = s + 2; else; c = c + 1; endif;",
     "if i % 3 == 0 then s = s + 1 elseif i % 3 == 1 then s = s + 2 else c = c + 1 end"),
    ("nested_if", "if i % 2 == 0; if x[k] > 0.3; s = s + i; endif; else; c = c + 1; endif;",
     "if i % 2 == 0 then if x[k] > 0.3 then s = s + i end else c = c + 1 end"),
    # Matrices and string arrays as arguments: x is the program's global or
    # the procedure's parameter, v a matrix that the body makes (a global
    # of the first loop, a local of the procedure).
    ("matrix_element", "s = s + el(x, k);", "s = s + el(x, k)"),
    ("matrix_local", "if i == 1; v = x * 2; endif; s = s + el(v, k) + el(v, 11 - k);",
     "if i == 1 then v = scaled(x, 2) end; s = s + el(v, k) + el(v, 11 - k)"),
    ("matrix_passed_on", "s = s + el_on(x, k);", "s = s + el_on(x, k)"),
    ("matrix_twice", "s = s + el_pair(x, x, k);", "s = s + el_pair(x, x, k)"),
    ("matrix_assigned", "s = s + doubled_el(x, k) + x[k];", "s = s + doubled_el(x, k) + x[k]"),
    ("matrix_element_stored", "s = s + stored_el(x, k, i) + x[k];",
     "s = s + stored_el(x, k, i) + x[k]"),
    ("string_array", "c = c + keylen(sa, k);", "c = c + keylen(sa, k)"),
    # Ranges of a vector or of a matrix's row, read in place: of x (the
    # program's global, the procedure's parameter) and of v, a matrix that
    # the body makes (a global of the first loop, a local of the procedure).
    ("range_sum", "s = s + sumc(x[k:10]);", "s = s + sumr(x, k, 10)"),
    ("range_sum_local",
     "if i == 1; v = x * 2; endif; y = k % 6 + 1; s = s + sumc(v[y:y + 4]);",
     "if i == 1 then v = scaled(x, 2) end; y = k % 6 + 1; s = s + sumr(v, y, y + 4)"),
    ("range_assigned", "y = k % 8 + 1; v = x[y:y + 2]; s = s + v[3] - v[1];",
     "y = k % 8 + 1; v = {x[y], x[y + 1], x[y + 2]}; s = s + v[3] - v[1]"),
    ("range_transposed", "y = k % 8 + 1; s = s + x[y:y + 2]' * x[y:y + 2];",
     "y = k % 8 + 1; s = s + sumsq(x, y, y + 2)"),
    ("range_of_row",
     "if i == 1; v = reshape(x, 2, 5); endif; s = s + sumc(v[k % 2 + 1, k % 3 + 1:5]');",
     "if i == 1 then v = x end; s = s + sumr(v, k % 2 * 5 + k % 3 + 1, k % 2 * 5 + 5)"),
    # Statements on matrices in the body itself: x is the 10 x 1 vector,
    # v and y take the results.
    ("matrix_transposed", "v = x'; s = s + v[k];", "s = s + x[k]"),
    ("matrix_product", "y = x' * x; s = s + y * k;",
     "local d = 0; for j = 1, #x do d = d + x[j] * x[j] end; s = s + d * k"),
    ("matrix_scaled", "v = x * 2 + k; s = s + v[k] - v[11 - k];",
     "s = s + (x[k] * 2 + k) - (x[11 - k] * 2 + k)"),
    ("matrix_scalar_first", "v = 3 - x ./ 2; s = s + v[k];", "s = s + (3 - x[k] / 2)"),
    ("matrix_hcat", "v = x ~ x; s = s + v[k, 2] + cols(v);", "s = s + x[k] + 2"),
    ("matrix_vcat", "v = x | x; s = s + v[k + 10] + rows(v);", "s = s + x[k] + 20"),
    ("matrix_row_columns", "v = x ~ x * 2 ~ x * 3; y = v[k, 2:3]; s = s + y[1] - y[2];",
     "s = s + x[k] * 2 - x[k] * 3"),
    ("matrix_intrinsic", "v = meanc(x) ~ rows(x); s = s + v[1, 1] * k + v[1, 2];",
     "local d = 0; for j = 1, #x do d = d + x[j] end; s = s + d / #x * k + #x"),
    ("matrix_copied", "v = x; s = s + v[k];", "s = s + x[k]"),
    ("matrix_compared", "v = x .> 0.3; c = c + sumc(v);",
     "for j = 1, #x do if x[j] > 0.3 then c = c + 1 end end"),
    # Do loops left by break and passed over by continue: an inner loop of
    # each kind (its test a constant, a compare, two compares joined), and
    # the shape's own loop left by a break on its last pass.
    ("inner_while_break",
     "y = 0; do while 1; y = y + 1; if y > 3; break; endif; "
     "if y % 2 == 0; continue; endif; s = s + y; endo;",
     "y = 0; while true do y = y + 1; if y > 3 then break end; "
     "if y % 2 == 0 then goto cont end; s = s + y; ::cont:: end"),
    ("inner_until_break",
     "y = 0; do until 0; y = y + 1; c = c + y % 2; if y >= k; break; endif; endo;",
     "y = 0; repeat y = y + 1; c = c + y % 2; if y >= k then break end until false"),
    ("inner_compare_break",
     "y = 0; do while y < 1e9; y = y + 1; if y > k % 4; break; endif; s = s + y * 0.5; endo;",
     "y = 0; while y < 1e9 do y = y + 1; if y > k % 4 then break end; s = s + y * 0.5 end"),
    ("inner_join_break",
     "y = 0; do while y < 5 and s < 1e15; y = y + 1; if y == k % 4 + 1; break; endif; "
     "s = s + 1; endo;",
     "y = 0; while y < 5 and s < 1e15 do y = y + 1; if y == k % 4 + 1 then break end; "
     "s = s + 1 end"),
    ("outer_break", "s = s + k; if i >= n - 1; break; endif;",
     "s = s + k; if i >= n - 1 then break end"),
    # Texts of numbers made in the body.
    ("ntos_text", 'u = ntos(k) $+ "x"; c = c + strlen(u);',
     'u = string.format("%d", k) .. "x"; c = c + #u'),
    ("sprintf_text", 'u = sprintf("%d:%.2f", i, k / 4); c = c + strlen(u);',
     'u = string.format("%d:%.2f", i, k / 4); c = c + #u'),
    # Two texts of numbers joined around a constant (1 x 1 string arrays,
    # whose strlen is a 1 x 1 matrix), and one beside a string element.
    ("ntos_pair_text", 'u = ntos(i) $+ "," $+ ntos(i * 2); c = c + strlen(u);',
     'u = string.format("%d,%d", i, i * 2); c = c + #u'),
    ("ntos_element_text", 'u = sa[k] $+ ntos(k); s = s + strlen(u) + (ntos(k) $== "3");',
     'u = sa[k] .. string.format("%d", k); s = s + #u + (k == 3 and 1 or 0)'),
    # Several targets of a call's results.
    ("several_returns", "{ y, c } = divmod(i, 7); s = s + y * 2 + c;",
     "y, c = divmod(i, 7); s = s + y * 2 + c"),
    ("three_returns", "{ y, c, v } = parts3(i); s = s + y + c * 2 + v;",
     "y, c, v = parts3(i); s = s + y + c * 2 + v"),
    ("returns_of_text_frame", "{ y, c } = measure(t, k); s = s + y * 2 + c;",
     "y, c = measure(t, k); s = s + y * 2 + c"),
    ("returns_in_callee", "{ y, c } = twice(i); s = s + y - c;",
     "y, c = twice(i); s = s + y - c"),
    # A text among a call's results: beside a number, beside two, and of
    # no, one and a thousand characters.
    ("returns_text", "{ v, y } = named(i); s = s + y + strlen(v);",
     "v, y = named(i); s = s + y + #v"),
    ("returns_text_two_numbers", "{ y, v, c } = three(i); s = s + y + strlen(v) + c;",
     "y, v, c = three(i); s = s + y + #v + c"),
    ("returns_text_lengths", "{ v, y } = piece(1000 * (k % 3 == 0) + (k % 3 == 1)); "
     "s = s + y + strlen(v);",
     "v, y = piece(1000 * (k % 3 == 0 and 1 or 0) + (k % 3 == 1 and 1 or 0)); "
     "s = s + y + #v"),
    # Calls as statements: a keyword with its text, a procedure of no
    # result; and a procedure of two arguments and five locals.
    ("keyword_statement", "kwc alpha beta; c = c + kwn;", 'kwc("alpha beta"); c = c + kwn'),
    ("call_statement", "call bump(k); call bump(i); c = c + kwn;",
     "bump(k); bump(i); c = c + kwn"),
    ("five_locals", "s = s + five(i, 3);", "s = s + five(i, 3)"),
    # A keyword that measures its text into a local and adds it to a global,
    # a procedure of three arguments and eight locals, and a compare of an
    # element with a constant through a procedure of three arguments.
    ("keyword_local_text", "kwl alpha beta gamma; c = c + kwn;",
     'kwl("alpha beta gamma"); c = c + kwn'),
    ("eight_locals", "s = s + eight(i, 3, 2);", "s = s + eight(i, 3, 2)"),
    # A constant text as a call's one argument: measured by a procedure of
    # one result, and handed back as the result; a keyword that calls
    # another with a text of its own.
    ("text_only_call", 's = s + tlen("alpha beta");', 's = s + tlen("alpha beta")'),
    ("text_echo_call", 'v = echo("xyz"); c = c + strlen(v);', 'v = echo("xyz"); c = c + #v'),
    # A piece that strsect cuts returned beside a number, a text's length
    # through a call given a variable, and ntos's 1 x 1 string array whose
    # strlen (a 1 x 1 matrix) is summed.
    ("text_cut_results", "{ v, y } = cutp(t, k, 3); c = c + strlen(v) + y;",
     "v, y = cutp(t, k, 3); c = c + #v + y"),
    ("text_length_var", "s = s + tlen(t);", "s = s + tlen(t)"),
    # The same given a variable of the loop's own (a local inside the
    # procedure): a join of the text, a text of four characters, the empty
    # text.
    ("text_length_own", 'if i == 1; v = t $+ "xy"; endif; s = s + tlen(v);',
     'if i == 1 then v = t .. "xy" end; s = s + tlen(v)'),
    ("text_length_short", 'if i == 1; v = "abcd"; endif; s = s + tlen(v) * k;',
     'if i == 1 then v = "abcd" end; s = s + tlen(v) * k'),
    ("text_length_empty", "s = s + tlen(u) + 1;", "s = s + tlen(u) + 1"),
    ("number_text_sum", "v = ntos(i); c = c + strlen(v) + k;",
     "v = tostring(i); c = c + #v + k"),
    ("keyword_in_keyword", "kwo alpha; c = c + kwn;", 'kwo("alpha"); c = c + kwn'),
    ("compare_through_three", 'c = c + same3(sa[k], "key5", 2);',
     'c = c + same3(sa[k], "key5", 2)'),
    # The same with the loop's counter for the third argument, and a sum on
    # the truth of a compare returned at once.
    ("compare_through_three_var", 'c = c + same3(sa[k], "key5", k);',
     'c = c + same3(sa[k], "key5", k)'),
    ("compare_step_sum", 'c = c + differs3(sa[k], "key5", 2);',
     'c = c + differs3(sa[k], "key5", 2)'),
    # An element compared with a constant through a procedure of two
    # arguments that compares them, the element first and last, and with a
    # text of two words.
    ("element_hit_call", 'c = c + is_hit(sa[k], "key3");', 'c = c + is_hit(sa[k], "key3")'),
    ("element_hit_after", 'c = c + is_hit("key5", sa[k]);', 'c = c + is_hit("key5", sa[k])'),
    ("element_hit_long", 'c = c + is_hit(sa[k], "key3_and_more");',
     'c = c + is_hit(sa[k], "key3_and_more")'),
    # Members of pt, a global structure of three matrix members (a table in
    # Lua): updated each pass, stored and read alone in expressions.
    ("member_updates",
     "pt.x = pt.x + i * 0.5; pt.y = pt.y + i % 7; pt.n = pt.n + 1; s = pt.x; c = pt.y - pt.n;",
     "pt.x = pt.x + i * 0.5; pt.y = pt.y + i % 7; pt.n = pt.n + 1; s = pt.x; c = pt.y - pt.n"),
    ("member_read", "pt.n = k; s = s + pt.n * 0.5 + pt.x; c = c - pt.n;",
     "pt.n = k; s = s + pt.n * 0.5 + pt.x; c = c - pt.n"),
    # Members read into plain variables that the next statements read,
    # update and store back into a member.
    ("member_into_variables",
     "y = pt.x * 2 + k; pt.x = pt.x + 0.5; s = s + y - pt.n; c = c + pt.y * pt.n; pt.y = y - c;",
     "y = pt.x * 2 + k; pt.x = pt.x + 0.5; s = s + y - pt.n; c = c + pt.y * pt.n; pt.y = y - c"),
    # Plain arithmetic of one member into a plain variable: added,
    # scaled before the sum, the sum scaled, and scaled alone.
    ("member_arithmetic",
     "pt.n = k * 0.5; s = s + pt.n; s = s - pt.n * 2; c = (c + pt.n) * 0.5; y = pt.n * 3; "
     "c = c + y;",
     "pt.n = k * 0.5; s = s + pt.n; s = s - pt.n * 2; c = (c + pt.n) * 0.5; y = pt.n * 3; "
     "c = c + y"),
    # Values grown by their own operator: a column by "|", a row by "~", a
    # string array by "$|", a string by "$+" of a text the loop makes, each
    # read back as it grows.
    ("grow_column", "if i == 1; v = 0.5; endif; v = v | (i * 0.5); s = s + v[rows(v)]; c = rows(v);",
     "if i == 1 then v = {0.5} end; v[#v + 1] = i * 0.5; s = s + v[#v]; c = #v"),
    ("grow_row", "if i == 1; v = 1; endif; v = v ~ k; s = s + v[1, cols(v)]; c = cols(v);",
     "if i == 1 then v = {1} end; v[#v + 1] = k; s = s + v[#v]; c = #v"),
    ("grow_matrix_rows",
     "if i == 1; v = 1 ~ 2; endif; v = v | (k ~ i); s = s + v[rows(v), 1]; c = rows(v);",
     "if i == 1 then v = {1} end; v[#v + 1] = k; s = s + v[#v]; c = #v"),
    ("grow_strings",
     'if i == 1; v = "a"; endif; v = v $| ("w" $+ ntos(k)); c = rows(v); s = s + strlen(v[c]);',
     'if i == 1 then v = {"a"} end; v[#v + 1] = "w" .. k; c = #v; s = s + #v[c]'),
    ("grow_string_row",
     'if i == 1; v = "a"; endif; v = v $~ ntos(k); c = cols(v); s = s + strlen(v[1, c]);',
     'if i == 1 then v = {"a"} end; v[#v + 1] = tostring(k); c = #v; s = s + #v[c]'),
    ("grow_text", "u = u $+ ntos(k); c = strlen(u);", "u = u .. k; c = #u"),
]


def if_body(cond_ov, cond_lua):
    return (f"if {cond_ov}; s = s + i; else; c = c + 1; endif;",
            f"if {cond_lua} then s = s + i else c = c + 1 end")


def shapes():
    """(name, Orvik body, Lua body) of every shape."""
    out = []
    for ov_op, lua_op in NUMERIC_OPS:
        for key, (lo, ll), (ro, rl) in NUMERIC_PAIRS:
            name = f"cmp_{NUMERIC_OPS_NAMES[ov_op]}_{key}"
            out.append((name, *if_body(f"{lo} {ov_op} {ro}", f"{ll} {lua_op} {rl}")))
    for ov_op, lua_op, opname in STRING_OPS:
        for key, (lo, ll), (ro, rl) in STRING_PAIRS:
            name = f"str_{opname}_{key}"
            out.append((name, *if_body(f"{lo} {ov_op} {ro}", f"{ll} {lua_op} {rl}")))
    for join in ("and", "or"):
        for a, b in JOINS:
            name = f"{join}_{a}_{b}"
            out.append((name, *if_body(f"{ATOMS[a][0]} {join} {ATOMS[b][0]}",
                                       f"{ATOMS[a][1]} {join} {ATOMS[b][1]}")))
    for key, form in TRIPLES:
        ov = form.format(**{k: v[0] for k, v in ATOMS.items()})
        lua = form.format(**{k: v[1] for k, v in ATOMS.items()})
        out.append((f"join_{key}", *if_body(ov, lua)))
    for key, ov, lua in BODIES:
        out.append((f"body_{key}", ov, lua))
    return out


# ---------------------------------------------------------------------------
# The programs around a body.

X = "0.1, 0.5, 0.3, 0.9, 0.25, 0.6, 0.45, 0.7, 0.05, 0.35"
KEYS = [f"key{j}" for j in (3, 1, 5, 7, 3, 2, 9, 5, 4, 8)]
TEXT = "abcabcaacb"

OV_PROCS = """\
kwn = 0;
keyword kwc(t);
    kwn = strlen(t);
endp;
proc (0) = bump(a);
    kwn = kwn + a * 2;
endp;
proc (1) = five(a, b);
    local p, q, r, t, u;
    p = a + b; q = a * b; r = p * q + 1; t = r % 13; u = t + p;
    retp(u);
endp;
keyword kwl(t);
    local m;
    m = strlen(t);
    kwn = kwn + m;
endp;
proc (1) = tlen(t);
    retp(strlen(t));
endp;
proc (1) = echo(t);
    retp(t);
endp;
proc (2) = cutp(x, p, m);
    retp(strsect(x, p, m), p);
endp;
keyword kwo(t);
    kwl beta;
    kwn = kwn + strlen(t);
endp;
proc (1) = eight(a, b, c);
    local p, q, r, t, u, v, w, z;
    p = a + b; q = a + c; r = p * q; t = r % 13; u = t + p;
    v = u - c; w = v * 2; z = w + q;
    retp(z);
endp;
proc (1) = same3(a, b, f);
    local r;
    r = a $== b;
    retp(r * f);
endp;
proc (1) = differs3(a, b, f);
    retp((a $/= b) + f);
endp;
struct PT { matrix x; matrix y; matrix n; };
struct PT pt;
pt.x = 0; pt.y = 0; pt.n = 0;
proc (1) = f1(a);
    retp(a % 17);
endp;
proc (1) = keyof(k);
    retp("key" $+ sprintf("%d", k));
endp;
proc (1) = is_hit(a, b);
    retp(a $== b);
endp;
proc (1) = add3(a, b, c);
    retp(a + b + c);
endp;
proc (1) = lin3(a, b, c);
    retp(a - b * 0.25 + c);
endp;
proc (1) = clamp3(v, lo, hi);
    local r;
    if v < lo;
        r = lo;
    elseif v > hi;
        r = hi;
    else;
        r = v;
    endif;
    retp(r);
endp;
proc (1) = tak(x, y, z);
    if y < x;
        retp(tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)));
    endif;
    retp(z);
endp;
proc (1) = rsum(v, lo, hi);
    local m;
    if hi - lo < 3;
        retp(sumc(v[lo:hi]));
    endif;
    m = floor((lo + hi) / 2);
    retp(rsum(v, lo, m) + rsum(v, m + 1, hi));
endp;
proc (1) = fib(n);
    if n < 2;
        retp(n);
    endif;
    retp(fib(n - 1) + fib(n - 2));
endp;
proc (1) = el(v, k);
    retp(v[k] * 2);
endp;
proc (1) = el_on(v, k);
    retp(el(v, k) + 1);
endp;
proc (1) = el_pair(a, b, k);
    retp(a[k] + b[11 - k]);
endp;
proc (1) = doubled_el(v, k);
    v = v[k] * 2;
    retp(v);
endp;
proc (1) = stored_el(v, k, i);
    v[k] = i;
    retp(v[k] + v[11 - k]);
endp;
proc (1) = keylen(sa, k);
    retp(strlen(sa[k]));
endp;
proc (2) = divmod(a, b);
    retp(floor(a / b), a % b);
endp;
proc (3) = parts3(a);
    retp(a % 10, floor(a / 10) % 10, a * 0.5);
endp;
proc (2) = measure(t, k);
    retp(strlen(t) + k, k * 6);
endp;
proc (2) = twice(a);
    local q, r;
    { q, r } = divmod(a, 3);
    retp(q * 2, r * 2);
endp;
proc (2) = named(a);
    retp("n" $+ ntos(a), a * 2);
endp;
proc (3) = three(a);
    retp(a + 1, "k" $+ ntos(a), a * a);
endp;
longtext = chrs(ones(1000, 1) * 97);
proc (2) = piece(w);
    retp(strsect(longtext, 1, w), w);
endp;
"""

LUA_PROCS = """\
local kwn = 0
local function kwc(t) kwn = #t end
local function bump(a) kwn = kwn + a * 2 end
local function five(a, b)
    local p, q, r, t, u
    p = a + b; q = a * b; r = p * q + 1; t = r % 13; u = t + p
    return u
end
local function kwl(t)
    local m = #t
    kwn = kwn + m
end
local function tlen(t) return #t end
local function echo(t) return t end
local function cutp(x, p, m) return string.sub(x, p, p + m - 1), p end
local function kwo(t)
    kwl("beta")
    kwn = kwn + #t
end
local function eight(a, b, c)
    local p, q, r, t, u, v, w, z
    p = a + b; q = a + c; r = p * q; t = r % 13; u = t + p
    v = u - c; w = v * 2; z = w + q
    return z
end
local pt = { x = 0, y = 0, n = 0 }
local function b2n(b) if b then return 1 else return 0 end end
local function f1(a) return a % 17 end
local function keyof(k) return "key" .. string.format("%d", k) end
local function is_hit(a, b) return b2n(a == b) end
local function same3(a, b, f)
    local r = b2n(a == b)
    return r * f
end
local function differs3(a, b, f) return b2n(a ~= b) + f end
local function add3(a, b, c) return a + b + c end
local function lin3(a, b, c) return a - b * 0.25 + c end
local function clamp3(v, lo, hi)
    local r
    if v < lo then r = lo elseif v > hi then r = hi else r = v end
    return r
end
local function tak(x, y, z)
    if y < x then return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) end
    return z
end
local function rsum(v, lo, hi)
    if hi - lo < 3 then
        local t = 0
        for j = lo, hi do t = t + v[j] end
        return t
    end
    local m = math.floor((lo + hi) / 2)
    return rsum(v, lo, m) + rsum(v, m + 1, hi)
end
local function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end
local function scaled(v, f)
    local r = {}
    for j = 1, #v do r[j] = v[j] * f end
    return r
end
local function el(v, k) return v[k] * 2 end
local function el_on(v, k) return el(v, k) + 1 end
local function el_pair(a, b, k) return a[k] + b[11 - k] end
local function doubled_el(v, k) return scaled(v, 2)[k] end
local function stored_el(v, k, i)
    local w = scaled(v, 1)
    w[k] = i
    return w[k] + w[11 - k]
end
local function keylen(sa, k) return #sa[k] end
local function divmod(a, b) return math.floor(a / b), a % b end
local function parts3(a) return a % 10, math.floor(a / 10) % 10, a * 0.5 end
local function measure(t, k) return #t + k, k * 6 end
local function twice(a)
    local q, r = divmod(a, 3)
    return q * 2, r * 2
end
local function named(a) return "n" .. string.format("%d", a), a * 2 end
local function three(a) return a + 1, "k" .. string.format("%d", a), a * a end
local longtext = string.rep("a", 1000)
local function piece(w) return string.sub(longtext, 1, w), w end
local function sumr(v, lo, hi)
    local t = 0
    for j = lo, hi do t = t + v[j] end
    return t
end
local function sumsq(v, lo, hi)
    local t = 0
    for j = lo, hi do t = t + v[j] * v[j] end
    return t
end
"""


def orvik_program(body, context, passes):
    sa = " $| ".join(f'"{k}"' for k in KEYS)
    setup = f'n = {passes};\nx = {{ {X} }};\nsa = {sa};\nt = "{TEXT}";\nu = "";\n'
    loop = ("i = 0; s = 0; c = 0; w = 37; k = 1; y = 0;\n"
            "do while i < n;\n    i = i + 1;\n    k = i % 10 + 1;\n"
            f"    {body}\nendo;\n")
    if context == "first":
        return OV_PROCS + setup + loop + 'print sprintf("%.4f %.4f", s, c);\n'
    inner = "\n".join("    " + line for line in loop.splitlines())
    return (OV_PROCS + "proc (2) = shape(n, x, sa, t, u);\n    local i, s, c, w, k, y, v;\n" +
            inner + "\n    retp(s, c);\nendp;\n" + setup +
            "{ s, c } = shape(n, x, sa, t, u);\n" + 'print sprintf("%.4f %.4f", s, c);\n')


def lua_program(body, context, passes):
    sa = ", ".join(f'"{k}"' for k in KEYS)
    setup = f'local n = {passes}\nlocal x = {{ {X} }}\nlocal sa = {{ {sa} }}\nlocal t = "{TEXT}"\n'
    loop = ("local i, s, c, w, k, y, v = 0, 0, 0, 37, 1, 0\nlocal u = \"\"\n"
            f"while i < n do\n    i = i + 1\n    k = i % 10 + 1\n    {body}\nend\n")
    if context == "first":
        return (LUA_PROCS + setup + loop +
                'print(string.format("%.4f %.4f", s, c))\n')
    return (LUA_PROCS + setup + "local function shape(n, x, sa, t)\n" + loop +
            "return s, c\nend\nlocal s, c = shape(n, x, sa, t)\n" +
            'print(string.format("%.4f %.4f", s, c))\n')


# ---------------------------------------------------------------------------
# Running them.

def run_orvik(torvik, path, workdir):
    env = dict(os.environ, ORVIK_DECODED_LEAVES="1")
    env.pop("ORVIK_DECODED", None)
    p = subprocess.run([torvik, "-b", path], cwd=workdir, env=env, capture_output=True,
                       text=True, timeout=120)
    m = re.search(r"^decoded leaves (\d+)$", p.stderr, re.M)
    leaves = int(m.group(1)) if m else None
    words = re.findall(r"^  (\S+) (\d+)$", p.stderr, re.M)
    return p.returncode, p.stdout, leaves, words


def check(torvik, lua, workdir, name, ov_body, lua_body, context):
    tag = f"{name}.{context}"
    problems = []
    outs = []
    for passes in PASSES:
        ov_path = os.path.join(workdir, f"{tag}.{passes}.ov")
        lua_path = os.path.join(workdir, f"{tag}.{passes}.lua")
        with open(ov_path, "w") as f:
            f.write(orvik_program(ov_body, context, passes))
        with open(lua_path, "w") as f:
            f.write(lua_program(lua_body, context, passes))
        rc, out, leaves, words = run_orvik(torvik, ov_path, workdir)
        lp = subprocess.run([lua, lua_path], capture_output=True, text=True, timeout=120)
        if lp.returncode != 0:
            problems.append(f"{tag}: the Lua twin failed: {lp.stderr.strip()}")
        if rc != 0 or out != lp.stdout:
            problems.append(f"{tag} ({passes} passes): torvik printed {out!r} (exit {rc}), "
                            f"Lua {lp.stdout!r}")
        outs.append((leaves, words))
    (l1, w1), (l2, w2) = outs
    leaving = None
    if l1 is None or l2 is None:
        problems.append(f"{tag}: no count of the decoded runner's leaves")
    elif l2 != l1:
        grown = dict(w2)
        for word, count in w1:
            grown[word] = int(grown.get(word, 0)) - int(count)
        grown = {w: int(c) for w, c in grown.items() if int(c) != 0}
        leaving = f"{tag}: {l1} leaves at {PASSES[0]} passes, {l2} at {PASSES[1]}: {grown}"
    return tag, (name, context), problems, leaving


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    torvik, lua, workdir = sys.argv[1:4]
    pattern = re.compile(sys.argv[4]) if len(sys.argv) > 4 else None
    os.makedirs(workdir, exist_ok=True)
    jobs = [(n, o, l, ctx) for n, o, l in shapes() for ctx in ("first", "proc")
            if not pattern or pattern.search(f"{n}.{ctx}")]
    failures = []
    still = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = [pool.submit(check, torvik, lua, workdir, *job) for job in jobs]
        for fut in futures:
            tag, key, problems, leaving = fut.result()
            failures += problems
            if leaving and key not in STILL_LEAVING:
                failures.append("falls back to the general loop: " + leaving)
            elif leaving:
                still.append(leaving)
            elif key in STILL_LEAVING:
                failures.append(f"{tag}: listed as leaving, but runs on the decoded form: "
                                "take it off STILL_LEAVING")
    for line in still:
        print("still leaving (listed): " + line)
    for line in failures:
        print("FAIL " + line)
    print(f"{len(jobs)} shapes run, {len(failures)} failures, {len(still)} listed as leaving")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
