// The frame of each data loop: the call that replaces the loop in the
// output, the head and tail of the generated loop procedure (opening the
// input data set, creating the output with its columns and precision, the
// block-reading loop with its lag window, writing each block) and the lag
// procedure that copies lagged columns into a temporary data set.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

// Text put here lands in the scratch file, which the driver copies behind the output after the
// last loop, provided no error was counted. The call of the procedure goes straight to the output
// instead.
void put(TranslatorState* st, const char* text) {
    write_text(st, st->temp, text);
}

void put_all(TranslatorState* st, std::initializer_list<const char*> lines) {
    for (const char* l : lines) put(st, l);
}

// The line is taken by value because the writer wants a non-const buffer; the caller's string
// stays untouched.
void put_wrapped(TranslatorState* st, std::string line) {
    write_line_maybe_wrapped(st, st->temp, line.data());
}

// The literal, with its terminator, has to fit the 36 bytes of lit.
std::string literal_of(const char* name) {
    char lit[36];
    dataset_name_literal(name, lit);
    return lit;
}

// A data set name of the dataloop statement: a '^' name is a string
// variable, any other a literal.
std::string dataset_argument(const char* name) {
    // Both forms start with the blank that separates arguments: "^dest" gives ` dest`, while
    // "sales" gives ` "sales"`.
    if (name[0] == '^') return std::string(" ") + (name + 1);
    return std::string(" \"") + name + "\"";
}

// A null or empty string adds nothing. String 0 goes behind the local declarations, 1 before the
// read loop, 2 between column selection and writing, 3 after both data sets are closed.
void user_string(TranslatorState* st, int i) {
    const char* s = st->user_string[i];
    if (s && *s) {
        put(st, s);
        put(st, "\n");
    }
}

// Zero means that the loop set no output type, so the generated code takes over the type of its
// input at run time. The input must therefore be open before this line.
void outtyp_line(TranslatorState* st) {
    if (st->outtyp)
        write_format(st, st->temp, "\n    x_outtyp = %u;\n", st->outtyp);
    else
        put(st, "\n    x_outtyp = typef(x_fpin);\n");
}

// With listed false the entries missing from the list are blanked, with listed true those found in
// it. A blanked entry no longer matches the kinds that the renaming loop of emit_output_columns
// looks for.
void blank_entries(TranslatorState* st, const NameList& list, bool listed) {
    // The test for a zero kind has to come first: strchr also finds the terminating null, so an
    // entry without a kind would otherwise match.
    for (LoopVariableEntry& e : st->variables)
        if (e.kind && std::strchr("#$+nsNS", e.kind) && in_list(list, e.name) == listed)
            e.kind = ' ';
}

// The output data set's columns: names, types and the choice that keep and
// drop lists make.
void emit_output_columns(TranslatorState* st) {
    const bool keep_all = !st->keep.empty() && std::strcmp(st->keep[0].name, "*") == 0;
    // An explicit keep list absorbs the drop list: keep a, b, c with drop b becomes keep a, c with
    // no drop. The code below then has a single list to apply.
    if (!st->drop.empty() && !keep_all) {
        for (LoopVariableEntry& e : st->keep)
            if (in_list(st->drop, e.name)) e.name[0] = '\0';
        compact_keep_list(st);
        st->drop.clear();
    }
    // Tested again because the keep list may just have shrunk.
    const bool keep_all_now = !st->keep.empty() && std::strcmp(st->keep[0].name, "*") == 0;
    if (!st->keep.empty() && !keep_all_now && !st->variables.empty()) {
        blank_entries(st, st->keep, false);
        if (!st->drop.empty()) blank_entries(st, st->drop, true);
    }
    put(st, "\n    x_name = getnamesa(x_in);\n");
    put(st, "\n    x_vtypes = vartypef(x_fpin);\n");
    // Names and types grow in step, since x_vtypes is later indexed with positions found in
    // x_vname. A '$' entry named city adds `$|"city"` to one and `|0` to the other; an entry
    // extending just one of them would shift the types of the columns behind it.
    std::string names = "    x_vname = x_name", types = "    x_vtypes = x_vtypes";
    for (const LoopVariableEntry& e : st->keep) {
        if (e.kind == '#') {
            names += "$|\"" + literal_of(e.name) + "\"";
            types += "|1";
        } else if (e.kind == '$') {
            names += "$|\"" + std::string(e.name) + "\"";
            types += "|0";
        }
    }
    put_wrapped(st, names + ";\n");
    put_wrapped(st, types + ";\n");
    // With everything kept, x_vname is already the output list and x_vtypes already runs parallel
    // to it, so no lookup is needed.
    if (st->drop.empty() && keep_all_now) {
        put(st, "    x_tname = x_vname;\n");
        return;
    }
    // Nothing is left to write. The posted error raises the error count, which ends the driver's
    // loop and keeps the procedures out of the output, so the text still emitted here does no
    // harm.
    if (st->drop.empty() && st->keep.empty()) {
        post_counted(st, ERR_NO_OUTPUT_VARIABLES);
    } else if (st->drop.empty()) {
        std::string keep = "    x_keep = ";
        for (size_t i = 0; i < st->keep.size(); ++i)
            keep += (i ? "$|\"" : "\"") + literal_of(st->keep[i].name) + "\"";
        put_wrapped(st, keep + ";\n");
        emit_index_lookup(st, "x_keep", "x_vname", "");
        put(st, "    x_tname = x_vname[x_cv];\n");
    } else {
        // Each name brings its own trailing operator and the closing empty string completes the
        // last one: a and b give `"a"$|"b"$|""`.
        std::string drop = "    x_drop = ";
        for (const LoopVariableEntry& e : st->drop) drop += "\"" + literal_of(e.name) + "\"$|";
        put_wrapped(st, drop + "\"\";\n");
        // Both sides are put in upper case so that the spelling in the drop list does not matter.
        // The set difference comes back sorted by name; uniqindx over the column positions puts
        // the names back into column order.
        put(st, "\n    x_keep = setdifsa( upper(x_vname), upper(x_drop) );\n");
        emit_index_lookup(st, "x_keep", "x_vname", "");
        put(st, "    x_tname = x_keep[uniqindx(x_cv,1)];\n");
    }
    // This second lookup serves both branches: it takes the spelling from x_vname, undoing the
    // upper case of the drop branch, and picks the types with the same index so that they stay
    // paired with the names.
    emit_index_lookup(st, "x_tname", "x_vname", "");
    put(st, "    x_tname = x_vname[x_cv];\n");
    put(st, "    x_vtypes = x_vtypes[x_cv];\n");
    // Runs after the types are picked, because it changes the spelling in x_tname that the lookup
    // above started from.
    for (const LoopVariableEntry& e : st->variables) {
        if (!e.kind || !std::strchr("NSns", e.kind)) continue;
        emit_index_lookup(st, ("\"" + std::string(e.name) + "\"").c_str(), "x_tname", "");
        write_format(st, st->temp, "    x_tname[x_cv] = \"%s\";\n",
                     e.kind == 'N' ? literal_of(e.name).c_str() : e.name);
    }
}

// Needs x_nrow and x_ncol, which the procedure head sets just before. A positive lag looks back
// and a negative one ahead, so x_plag and x_nlag count the extra rows needed before and behind a
// block.
void emit_lag_setup(TranslatorState* st) {
    write_format(st, st->temp, "    x_plag = %d;\n", st->max_lag);
    write_format(st, st->temp, "    x_nlag = %d;\n", std::abs(st->min_lag));
    // x_n is what remains of a block without the extra rows: 100 rows read with lags 2 and -1
    // leave 97. At zero or below, the read loop could not advance, so the generated code stops.
    put_all(st, {"    x_n = x_nrow-x_plag-x_nlag;\n\n", "    if x_n <= 0;\n",
                 "        errorlog \"ERROR: Lag Values Exceed Maximum Read Value.\";\n",
                 "        end;\n", "    endif;\n\n"});
    // Both lists are built in the same order, so x_lval[i] is the lag of x_lvar[i]; lags 2 and -1
    // give `{ 2,-1 }`.
    std::string values = "    x_lval = {", names = "    x_lvar = ";
    for (size_t i = 0; i < st->lags.size(); ++i) {
        values += (i ? "," : " ") + std::to_string(st->lags[i].lag);
        names += (i ? "$|\"" : "\"") + literal_of(st->lags[i].name) + "\"";
    }
    put_wrapped(st, values + " };\n");
    put_wrapped(st, names + ";\n");
    emit_index_lookup(st, "x_lvar", "x_name", "");
    // x_shft holds one shift per input column, zero where there is no lag. One column can thus
    // have one shift, and further lags of it need copies under names of their own, as the lag
    // procedure makes.
    put_all(st, {"    x_shft = zeros(x_ncol,1);\n", "    x_i = 1;\n",
                 "    do while x_i <= rows(x_lval);\n", "        x_shft[x_cv[x_i]] = x_lval[x_i];\n",
                 "        x_i = x_i+1;\n", "    endo;\n\n", "    x_iptr = 1;\n"});
}

// Emitted at the top of the read loop, before the read. It sets how many rows the block will lose
// after shifting: x_ptrim at its start, x_ntrim at its end.
void emit_lag_window(TranslatorState* st) {
    // A block starting beyond row x_plag steps back by x_plag rows, so that its lagged columns
    // find real values. The first block has nothing before it and keeps its rows, with missing
    // values where the lag reaches outside the data.
    if (st->max_lag)
        put_all(st, {"        if x_iptr > x_plag;\n", "            x_ptrim = x_plag;\n",
                     "        elseif x_iptr < x_plag;\n",
                     "            x_ptrim = maxc(0|x_iptr-x_plag+1);\n", "        else;\n",
                     "            x_ptrim = 0;\n", "        endif;\n\n"});
    else
        put(st, "        x_ptrim = 0;\n\n");
    // While enough rows follow, the last x_nlag rows are trimmed and read again by the next block.
    // Near the end of the data the difference is negative, maxc makes it 0, and the final rows are
    // kept.
    if (st->min_lag)
        put_all(st, {"        if x_iptr+x_n+x_nlag <= rowsf(x_fpin);\n",
                     "            x_ntrim = x_nlag;\n", "        else;\n",
                     "            x_ntrim = maxc(0|rowsf(x_fpin)-(x_iptr+x_n+x_nlag));\n",
                     "        endif;\n\n"});
    else
        put(st, "        x_ntrim = 0;\n\n");
    // x_iptr now holds the position stepped back to, which is why the advance after the read adds
    // x_ptrim again.
    put_all(st, {"        if x_iptr /= x_ptrim;\n",
                 "            x_iptr = seekr(x_fpin, x_iptr-x_ptrim);\n", "        endif;\n"});
}

// The lag procedure's "    local" lines: " name," appended per name, and a
// line ended (its last ',' becoming ';') once it has reached 70 characters.
class LagLocalLines {
  public:
    explicit LagLocalLines(TranslatorState* st) : st_(st), line_("    local") {}
    void add(const char* name) {
        line_ += std::string(" ") + name + ",";
        pending_ = true;
        if (line_.size() >= 70) flush();
    }
    // Without the test, a name that had just completed a line would leave a bare prefix to flush.
    void finish() {
        if (pending_) flush();
    }

  private:
    // Requires a ',' in line_: without one, find_last_of returns npos and replace throws.
    void flush() {
        line_.replace(line_.find_last_of(','), std::string::npos, ";\n");
        put(st_, line_.c_str());
        line_ = "    local ";
        pending_ = false;
    }
    TranslatorState* st_;
    std::string line_;
    bool pending_ = false;
};

} // namespace

// Called at the loop's endata on the first reading, when the names and lag pairs are known. It
// first closes the comment that the driver opened at the dataloop statement.
void emit_loop_call(TranslatorState* st, uint32_t start_line, const char* endata_word) {
    write_format(st, st->output, "%s;\n<---------------------------- */\n", endata_word);
    // Points back to the loop's first line, so that the call is attributed to the loop and not to
    // its end.
    if (st->srcline) write_format(st, st->output, "#srcline(%u)\n", start_line);
    // The same list decides here on the lag_ call and in the tail on deleting x_in. The two tests
    // must agree: if the call were not wrapped, the deletion would hit the user's own data set.
    const bool lags = !st->lag_pairs.empty();
    char head[32];
    std::snprintf(head, sizeof head, "call loop_%03u(", st->loop_number);
    std::string line = head;
    if (lags) {
        std::snprintf(head, sizeof head, " lag_%03u(", st->loop_number);
        line += head;
    }
    // Loop 2 from sales to ^dest gives `call loop_002( "sales", dest );`, and with lag pairs `call
    // loop_002( lag_002( "sales" ), dest );`. A missing name is passed as an empty string.
    line += st->in_name[0] ? dataset_argument(st->in_name) : " \"\"";
    line += lags ? " )," : ",";
    line += st->out_name[0] ? dataset_argument(st->out_name) : " \"\"";
    line += " );\n\n";
    write_line_maybe_wrapped(st, st->output, line.data());
}

// Leaves the generated procedure inside its open read loop, with the block in x_x; the loop's
// translated statements follow, and emit_loop_procedure_tail closes the loop.
void emit_loop_procedure_head(TranslatorState* st) {
    put(st, st->loop_number == 1 ? "\n/* ---------> LOOP PROCEDURES <---------- */\n"
                                 : "/* -------------------------------------- */\n");
    write_format(st, st->temp, "\nproc(0) = loop_%03u( x_in, x_out );\n\n", st->loop_number);
    put(st, "    local x_name, x_vname, x_vtypes, x_tname, x_keep, x_drop;\n");
    put(st, "    local x_fpin, x_fpout, x_outtyp, x_cv, x_nrow, x_ncol, x_x;\n");
    if (st->interactive) put(st, "    local resp;\n");
    const bool lags = !st->lags.empty();
    if (lags) {
        put(st, "    local x_shft, x_lvar, x_lval, x_plag, x_nlag;\n");
        put(st, "    local x_iptr, x_ptrim, x_ntrim, x_n, x_i;\n");
    }
    if (!st->locals.empty()) {
        // "    local a, b, ..." lines, each ended once it exceeds 69 characters.
        std::string line = "    local ";
        for (const LoopVariableEntry& e : st->locals) {
            line += std::string(e.name) + ", ";
            if (line.size() > 69) {
                line.replace(line.size() - 2, 2, ";\n");
                put(st, line.c_str());
                line = "    local ";
            }
        }
        // An unchanged prefix means that no name is waiting; cutting its last two characters would
        // damage the word "local" itself.
        if (line != "    local ") {
            line.replace(line.size() - 2, 2, ";\n");
            put(st, line.c_str());
        }
    }
    user_string(st, 0);
    if (st->srcline) write_format(st, st->temp, "\n    #srcline(%u)\n", st->line);
    // Source and destination are compared before anything is created, since creating the output
    // over the input would destroy the data still to be read.
    put_all(st, {"    x_in = \"\" $+ x_in;\n", "    x_out = \"\" $+ x_out;\n",
                 "    if getpath(x_in) $== getpath(x_out);\n",
                 "        errorlog \"ERROR: Cannot open source data set as destination data "
                 "set.\";\n",
                 "        end;\n", "    endif;\n", "    open x_fpin = ^x_in;\n\n",
                 "    if x_fpin == -1;\n",
                 "        errorlog \"ERROR: Unable to open source data set \" $+ x_in;\n",
                 "        end;\n", "    endif;\n"});
    // A new name goes back to chekfile, so it is checked for an existing file as well; any answer
    // other than Y, N or R asks again.
    if (st->interactive)
        put_all(st, {"\nchekfile:\n", "    open x_fpout = ^x_out;\n", "    if x_fpout /= -1;\n",
                     "        x_fpout = close(x_fpout);\n", "        print x_out \" exists!\";\n",
                     "response:\n", "        print \"Overwrite (Yes/No/Rename) \";;\n",
                     "        resp = upper(cons);\n", "        if resp $== \"N\";\n",
                     "            end;\n", "        elseif resp $== \"R\";\n",
                     "            print \"New name : \";;\n", "            x_out = cons;\n",
                     "            goto chekfile;\n", "        elseif resp $/= \"Y\";\n",
                     "            goto response;\n", "        endif;\n", "    endif;\n"});
    // The order matters: this sets x_tname and x_vtypes, the next call sets x_outtyp, and the
    // create statement uses all three.
    emit_output_columns(st);
    outtyp_line(st);
    put_all(st, {"    create x_fpout = ^x_out with ^x_tname,0,x_outtyp,x_vtypes;\n\n",
                 "    if x_fpout == -1;\n",
                 "        errorlog \"ERROR: Unable to open destination data set \" $+ x_out;\n",
                 "        end;\n", "    endif;\n\n", "    x_ncol = colsf(x_fpin);\n",
                 "    x_nrow = getnr(3.5,x_ncol);\n\n"});
    if (lags) emit_lag_setup(st);
    user_string(st, 1);
    put(st, "    do until eof(x_fpin);\n\n");
    if (lags) emit_lag_window(st);
    put(st, "        x_x = readr(x_fpin,x_nrow);\n");
    // packr drops rows with missing values and yields a scalar missing when no row is left, in
    // which case the block is skipped. The flag is cleared so that it does not carry over to the
    // next loop.
    if (st->listwise_read) {
        put(st, "        x_x = packr(x_x);\n");
        put(st, "        if scalmiss(x_x); continue; endif;\n");
        st->listwise_read = 0;
    }
    // shiftr moves rows, hence the two transpositions. With x_plag 2, x_nlag 1 and 100-row blocks,
    // a block due at row 100 is read from 98 to 197, keeps 100 to 196 after trimming, and
    // continues at 98+97+2 = 197.
    if (lags)
        put_all(st, {"        x_x = shiftr(x_x', x_shft,error(0))';\n",
                     "        x_x = trimr(x_x,x_ptrim,x_ntrim);\n",
                     "        x_iptr = seekr(x_fpin,x_iptr+rows(x_x)+x_ptrim);\n"});
    // Before the loop x_vname also held the new columns; a freshly read block has just those of
    // the input, so the names are reset for every block.
    put(st, "        x_vname = x_name;\n");
}

void emit_loop_procedure_tail(TranslatorState* st) {
    put(st, "\n");
    emit_column_store_back(st);
    emit_new_column_append(st);
    // Comes after the new columns are appended, so that they can be found too. Selecting by x_cv
    // puts the columns into the order of x_tname, with which the output was created.
    emit_index_lookup(st, "x_vname", "x_tname", "    ");
    put(st, "        x_x = x_x[.,x_cv];\n");
    user_string(st, 2);
    // Applied after the selection, so a missing value in a column that is not written does not
    // cost the row.
    if (st->listwise_write) {
        put(st, "        x_x = packr(x_x);\n");
        put(st, "        if scalmiss(x_x); continue; endif;\n");
        st->listwise_write = 0;
    }
    put_all(st, {"\n        if writer(x_fpout,x_x) /= rows(x_x);\n",
                 "            errorlog \"ERROR: Not writing to data set correctly.\";\n",
                 "            end;\n", "        endif;\n\n", "    endo;\n\n",
                 "    x_fpin = close(x_fpin);\n", "    x_fpout = close(x_fpout);\n\n"});
    user_string(st, 3);
    // The lag procedure's temporary data set is removed once it is read.
    if (!st->lag_pairs.empty()) put(st, "    call deletefile(x_in);\n\n");
    put(st, "endp;\n\n");
    // Emitted behind the endp, as a procedure of its own.
    if (!st->lag_pairs.empty()) emit_lag_procedure(st);
}

// The generated procedure returns the name of its temporary data set, which the call in the output
// passes on as the loop procedure's x_in.
void emit_lag_procedure(TranslatorState* st) {
    put(st, "/* -------------------------------------- */\n");
    write_format(st, st->temp, "\nproc lag_%03u( x_in );\n\n", st->loop_number);
    put(st, "    local x_name, x_vname, x_tname, x_cv, x_out, x_outtyp;\n");
    put(st, "    local x_fpin, x_fpout, x_nrow, x_ncol, x_x, x_tmp;\n");
    LagLocalLines locals(st);
    const std::vector<LagPair>& pairs = st->lag_pairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        locals.add(pairs[i].name);
        // A source shared by several pairs is declared once, at its last pair: (p1, price), (p2,
        // price), (q1, qty) declare p1, p2, price, q1, qty.
        bool later_same = false;
        for (size_t j = i + 1; j < pairs.size(); ++j)
            later_same = later_same || std::strcmp(pairs[j].source, pairs[i].source) == 0;
        if (!later_same) locals.add(pairs[i].source);
    }
    locals.finish();
    put_all(st, {"    x_in = \"\" $+ x_in;\n",
                 "    x_tmp = tempname(sysstate(25,0),\"lag_\",\".dat\");\n",
                 "    if strlen( x_tmp ) > 0;\n", "        x_out = \"\" $+ x_tmp;\n",
                 "    else;\n", "        errorlog \"ERROR: Unable to open temporary file.\";\n",
                 "        end;\n", "    endif;\n", "    open x_fpin = ^x_in;\n\n",
                 "    if x_fpin == -1;\n",
                 "        errorlog \"ERROR: Unable to open source data set \" $+ x_in;\n",
                 "        end;\n", "    endif;\n", "\n    x_name = getnamesa(x_in);\n"});
    std::string names = "    x_vname = x_name";
    for (const LagPair& p : pairs) names += "$|\"" + literal_of(p.name) + "\"";
    put_wrapped(st, names + ";\n");
    put(st, "    x_tname = x_vname;\n");
    emit_index_lookup(st, "x_tname", "x_vname", "");
    put(st, "    x_tname = x_vname[x_cv];\n");
    outtyp_line(st);
    put_all(st, {"    create x_fpout = ^x_out with ^x_tname,0,x_outtyp;\n\n",
                 "    if x_fpout == -1;\n",
                 "        errorlog \"ERROR: Unable to open destination data set \" $+ x_out;\n",
                 "        end;\n", "    endif;\n\n", "    x_ncol = colsf(x_fpin);\n",
                 "    x_nrow = getnr(3.5,x_ncol);\n\n", "    do until eof(x_fpin);\n\n",
                 "        x_x = readr(x_fpin,x_nrow);\n"});
    // Copies are appended in pair order, matching the names added to x_vname above. Positions
    // looked up in x_name stay valid because columns are added on the right. The values are not
    // shifted here; that happens in the loop procedure through x_shft.
    for (const LagPair& p : pairs) {
        write_format(st, st->temp, "        x_cv = x_indsav(\"%s\",x_name,0);\n", p.source);
        put(st, "        if ismiss(x_cv); end; endif;\n");
        write_format(st, st->temp, "        %s = x_x[.,x_cv];\n", p.source);
        write_format(st, st->temp, "        %s = %s;\n", p.name, p.source);
        write_format(st, st->temp, "        x_x = x_x~%s;\n\n", p.name);
    }
    emit_index_lookup(st, "x_vname", "x_tname", "    ");
    put_all(st, {"        x_x = x_x[.,x_cv];\n", "\n        if writer(x_fpout,x_x) /= rows(x_x);\n",
                 "            errorlog \"ERROR: Not writing to data set correctly.\";\n",
                 "            end;\n", "        endif;\n\n", "    endo;\n\n",
                 "    x_fpin = close(x_fpin);\n", "    x_fpout = close(x_fpout);\n\n",
                 "    retp(x_out);\n\n", "endp;\n\n"});
}

} // namespace dataloop
