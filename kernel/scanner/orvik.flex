/* The language scanner. One call of scan_tokens scans a whole text; every
 * rule stores its token through append_token, which classifies it and says
 * whether it started or ended a statement. Command keywords switch into start
 * conditions that scan their non-expression arguments. */

%option reentrant noyywrap nounput stack never-interactive nodefault
%option case-insensitive 8bit warn
%option prefix="orvik_yy"
%option extra-type="ScanContext*"

%top{
#include <strings.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scanner/scan_env.h"
#include "scanner/scan_internal.h"
}

%{
#define SS scan_state
#define YY_DECL int scan_lex(yyscan_t yyscanner)
/* The generator's fatal errors end the process with status 2. */
#define YY_FATAL_ERROR(msg) scan_fatal(msg)
[[noreturn]] static void scan_fatal(const char* msg);

static void pos(const char* text, size_t n);
static uint64_t put(yyscan_t s, const char* text, uint64_t kind, uint64_t error, int* flag);
static uint64_t name_kind(uint64_t plain);
static int keyword(yyscan_t s, const char* text, uint64_t error_plain);
static bool give_up(yyscan_t s);
static int bracket_push(char c);
static void bracket_pop();
static char innermost();
static void index_separator(yyscan_t s);
static void blank_run(yyscan_t s, bool print_items);
static void directive_line_end(yyscan_t s);
static bool block_comment(yyscan_t s);
static bool line_comment(yyscan_t s);
static int word_reader(yyscan_t s, const char* extra);
static bool file_word(yyscan_t s, uint64_t kind);
static void tail_reader(yyscan_t s);
static bool define_value(yyscan_t s);
static void caret_name(yyscan_t s, const char* text, size_t n);
static void new_statement(yyscan_t s);
static void struct_keyword(yyscan_t s, bool starts);
static void library_end(yyscan_t s, const char* text);
static void open_conditional(bool truth);
static void else_conditional();
static void endif_conditional();

/* Every rule's action is preceded by the progress check: a rule that puts
 * back all it matched hands the input to another start condition, and a
 * chain of those is short. A match that keeps beginning at one place is a
 * cycle of such rules; its first character is then taken as one that no
 * rule accepts, so that every scan ends. */
static int stuck_match(yyscan_t s);
#define YY_USER_ACTION { int stuck_ = stuck_match(yyscanner); if (stuck_ == 2) return 0; if (stuck_) break; }

/* Name of 33 or more characters. */
#define LONG_NAME(n) ((n) >= 33 ? 91 : 0)
#define CHECK_END() do { if (give_up(yyscanner)) return 0; } while (0)
#define STRING_IN(S) do { yyless(0); BEGIN(S); yy_push_state(STRING_LIT, yyscanner); } while (0)
#define WORD_IN(S, EXTRA) do { yyless(0); int wr_ = word_reader(yyscanner, EXTRA); \
    if (wr_ == 0) { BEGIN(INITIAL); return 0; } BEGIN(wr_ < 0 ? INITIAL : (S)); } while (0)
#define CARET_IN(S) do { caret_name(yyscanner, yytext, yyleng); CHECK_END(); BEGIN(S); } while (0)
#define RESCAN() do { yyless(0); BEGIN(INITIAL); } while (0)
#define BACK(S) do { yyless(0); BEGIN(S); } while (0)
#define END_STATEMENT() do { pos(yytext, yyleng); SS.in_declare = SS.in_external = \
    SS.declaring_names = 0; put(yyscanner, yytext, TK_PUNCT, 0, nullptr); BEGIN(INITIAL); } while (0)
#define TOKEN(K) do { pos(yytext, yyleng); put(yyscanner, yytext, K, 0, nullptr); } while (0)
#define NAME_TOKEN() do { pos(yytext, yyleng); put(yyscanner, yytext, name_kind(TK_NAME), \
    LONG_NAME(yyleng), nullptr); } while (0)
%}

%x STRING_LIT
%s LET_NAME LET_SHAPE LET_DIM LET_DIM_NEXT LET_EQUALS DECLARE_SHAPE
%x LITERAL_START LITERAL_ELEMENT LITERAL_AFTER LITERAL_BARE
%x GOTO_TARGET
%s FORMAT_OPTIONS PRINT_ITEMS
%x DLLCALL_OPTIONS DLIBRARY_OPTIONS CREATE_OPTIONS CREATE_FILE CREATE_CLAUSE CREATE_WITH
%x CREATE_USING SHOW_OPTIONS COMMAND_TAIL OUTPUT_OPTIONS OUTPUT_FILE OUTPUT_MODE
%x COMPILE_SOURCE COMPILE_TARGET SPARSE_DECLARATION SAVE_OPTIONS SAVE_TARGET SAVE_NAMES
%x OPEN_HANDLE OPEN_FILE OPEN_MODE EDIT_FILE ED_ARGUMENTS LIB_OPTIONS LIBRARY_NAMES
%x LOAD_OPTIONS LOAD_SOURCE RUN_OPTIONS USE_FILE STOP_OPTIONS
%s DELETE_NAMES LOAD_TARGET KEYWORD_NAME FN_NAME
%x PROC_HEADER DEFINITION_PARAMS
%x DEFINE_NAME DEFINECS_NAME DEFINE_VALUE IFDEF_NAME UNDEF_NAME INCLUDE_FILE SRCFILE_ARG
%x SRCLINE_ARG KERNEL_VERSION_ARG
%s DIRECTIVE_END

NAME        [A-Za-z_][A-Za-z0-9_]*
B           [ \t]
LE          \r*\n
NC          [^A-Za-z0-9_]
SKIP        ([ \t]|\r*\n)+
EXP         [eE][+-]?[0-9]+
DEC         ([0-9]+("."[0-9]*)?|"."[0-9]+){EXP}?
HEX         0[xXvV][0-9a-fA-F]+
FMTOPT      "/"(l|r|a1|a2|on|off|sa|str|b1|b2|b3|m0|m1|m2|m3|ma1|ma2|mat|mb1|mb2|mb3|[lr][deoz][cnst]?)
OPLOOK      [*%+:^|~]|"!="|"=="|"$+"|"$|"|"$~"|"$!="|"$/="|"$=="|".*"|".^"|".!="|".=="|".$!="|".$/="|".$=="|"/"|"<"|">"|"$<"|"$>"|"./"|".<"|".>"|".$<"|".$>"
WORDOP      (eq|eqv|ge|gt|le|lt|ne|or|xor|and){NC}
DOTWORDOP   "."(eq|eqv|ge|gt|le|lt|ne|or|xor|and|speq|spge|spgt|sple|splt|spne){NC}
LOOKAHEAD   {OPLOOK}|{WORDOP}|{DOTWORDOP}|"-"[ \t\r\n]|","|"]"
DE          [ \t\n;@]|\r+\n|"//"|"/*"
DECHAR      \r*\n(.|\n){0,7}|";"|"@"[^@]*"@"?|"//"|"/*"
R           [+-]?{DEC}|{HEX}
U           {DEC}|{HEX}
W           ([^ \t\r\n"#(+\-/0-9;@}]|[+-][^ \t\r\n"#,/0-9;@}]|"/"[^ \t\r\n#*,/:;?@])([^ \t\r\n"#,/;@}]|"/"[^ \t\r\n"#*,/;@}])*
WB          [ \t\r\n]
LIBOPT      a(d(d(p(a(t(h)?)?)?)?)?)?|b(u(i(l(d)?)?)?)?|de(l(e(t(e)?)?)?)?|di(s(k)?)?|o(r(v(i(k(p(a(t(h)?)?)?)?)?)?)?)?|le(a(v(e(p(a(t(h)?)?)?)?)?)?)?|li(s(t)?)?|n(o(p(a(t(h)?)?)?)?)?|s(t(r(o(n(g)?)?)?)?)?|t(m(p)?)?|u(p(d(a(t(e)?)?)?)?)?|w(e(a(k)?)?)?
WORDEND     [ \t\r\n;*@"]|"//"|"/*"

%%

callexe                 { keyword(yyscanner, yytext, 438); }
loadexe                 { keyword(yyscanner, yytext, 437); }
comlog|output           { if (keyword(yyscanner, yytext, 0)) BEGIN(OUTPUT_OPTIONS); }
compile                 { if (keyword(yyscanner, yytext, 0)) BEGIN(COMPILE_SOURCE); }
create                  { if (keyword(yyscanner, yytext, 0)) BEGIN(CREATE_OPTIONS); }
dlibrary                { if (keyword(yyscanner, yytext, 0)) BEGIN(DLIBRARY_OPTIONS); }
dllcall                 { if (keyword(yyscanner, yytext, 0)) BEGIN(DLLCALL_OPTIONS); }
dos|msym                { if (keyword(yyscanner, yytext, 0)) BEGIN(COMMAND_TAIL); }
endp                    {
                            pos(yytext, yyleng);
                            if (put(yyscanner, yytext, name_kind(TK_KEYWORD), 0, nullptr) == TK_KEYWORD)
                                SS.in_procedure = 0;
                        }
fn/({B}|{LE})+{NAME}    {
                            if (keyword(yyscanner, yytext, 0)) { SS.in_fn_statement = 1; BEGIN(FN_NAME); }
                        }
<FN_NAME>{NAME}         {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_FN_NAME, LONG_NAME(yyleng), nullptr);
                            CHECK_END();
                            BEGIN(DEFINITION_PARAMS);
                        }
fn                      { keyword(yyscanner, yytext, 0); }
format                  { if (keyword(yyscanner, yytext, 0)) BEGIN(FORMAT_OPTIONS); }
<FORMAT_OPTIONS>{FMTOPT} { TOKEN(TK_STRING_LITERAL); }
goto|gosub              { if (keyword(yyscanner, yytext, 0)) BEGIN(GOTO_TARGET); }
keyword/({B}|{LE})+{NAME} {
                            if (keyword(yyscanner, yytext, 0)) { SS.in_procedure = 1; BEGIN(KEYWORD_NAME); }
                        }
<KEYWORD_NAME>{NAME}    {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_USER_KEYWORD, LONG_NAME(yyleng), nullptr);
                            CHECK_END();
                            BEGIN(DEFINITION_PARAMS);
                        }
keyword                 { keyword(yyscanner, yytext, 0); }
let                     { if (keyword(yyscanner, yytext, 0)) BEGIN(LET_NAME); }
<LET_NAME>{NAME}        { NAME_TOKEN(); CHECK_END(); BEGIN(LET_SHAPE); }
<LET_SHAPE>[ \t]|{LE}   { pos(yytext, yyleng); BEGIN(LET_EQUALS); }
<LET_SHAPE>"["          { TOKEN(TK_PUNCT); BEGIN(LET_DIM); }
<LET_SHAPE>"="          { BACK(LET_EQUALS); }
<LET_DIM>[0-9]+         { TOKEN(TK_INTEGER); BEGIN(LET_DIM_NEXT); }
<LET_DIM_NEXT>","       { TOKEN(TK_PUNCT); BEGIN(LET_DIM); }
<LET_DIM_NEXT>"]"       { TOKEN(TK_PUNCT); BEGIN(LET_EQUALS); }
<LET_EQUALS>"="         { TOKEN(TK_OPERATOR); BEGIN(LITERAL_START); }
local                   { if (keyword(yyscanner, yytext, 0)) SS.declaring_names = 1; }
new                     { if (keyword(yyscanner, yytext, 0)) new_statement(yyscanner); }
open                    { if (keyword(yyscanner, yytext, 0)) BEGIN(OPEN_HANDLE); }
print|"?"               {
                            if (keyword(yyscanner, yytext, 0)) {
                                SS.bracket_depth = 0;
                                SS.open_parens = SS.open_brackets = SS.open_braces = 0;
                                if (yytext[0] == '?') {
                                    SS.token_line = SS.line;
                                    SS.token_column = SS.column;
                                    put(yyscanner, " ", TK_PRINT_SEPARATOR, 0, nullptr);
                                }
                                BEGIN(PRINT_ITEMS);
                            }
                        }
<PRINT_ITEMS>({B}|{LE})+/({OPLOOK}|{WORDOP}|{DOTWORDOP}|"-"[ \t\r\n]) { pos(yytext, yyleng); }
<PRINT_ITEMS>({B}|{LE})+ { pos(yytext, yyleng); blank_run(yyscanner, true); }
<PRINT_ITEMS>{FMTOPT}|"/flush" { TOKEN(TK_STRING_LITERAL); }
proc                    {
                            if (keyword(yyscanner, yytext, 0)) {
                                SS.in_procedure = 1;
                                SS.in_return_types = 0;
                                BEGIN(PROC_HEADER);
                            }
                        }
save                    { if (keyword(yyscanner, yytext, 0)) BEGIN(SAVE_OPTIONS); }
show                    { if (keyword(yyscanner, yytext, 0)) BEGIN(SHOW_OPTIONS); }
sparse                  {
                            if (keyword(yyscanner, yytext, 0)) {
                                if (SS.in_procedure) SS.declaring_names = 1;
                                BEGIN(SPARSE_DECLARATION);
                            }
                        }
struct                  {
                            int flag = 0;
                            pos(yytext, yyleng);
                            if (put(yyscanner, yytext, name_kind(TK_KEYWORD), 0, &flag) == TK_KEYWORD)
                                struct_keyword(yyscanner, flag != 0);
                        }
threadfor               {
                            if (keyword(yyscanner, yytext, 0)) {
                                SS.in_threadfor = 1;
                                SS.expect_threadfor_var = 1;
                            }
                        }
edit|debug              { if (keyword(yyscanner, yytext, 0)) BEGIN(EDIT_FILE); }
declare                 { if (keyword(yyscanner, yytext, 0)) { SS.in_declare = 1; BEGIN(DECLARE_SHAPE); } }
<DECLARE_SHAPE>[0-9]+   { TOKEN(TK_INTEGER); }
<DECLARE_SHAPE>"["|"]"  { TOKEN(TK_PUNCT); }
<DECLARE_SHAPE>"="|"!="|":="|"?=" { TOKEN(TK_OPERATOR); BEGIN(LITERAL_START); }
delete                  { if (keyword(yyscanner, yytext, 0)) BEGIN(DELETE_NAMES); }
<DELETE_NAMES>"-"[fgklmnps]* { TOKEN(TK_STRING_LITERAL); }
<DELETE_NAMES>{NAME}"*"? { TOKEN(TK_STRING_LITERAL); }
<DELETE_NAMES>","       { TOKEN(TK_PUNCT); }
ed                      { if (keyword(yyscanner, yytext, 0)) BEGIN(ED_ARGUMENTS); }
external                { if (keyword(yyscanner, yytext, 0)) SS.in_external = 1; }
lib                     { if (keyword(yyscanner, yytext, 0)) BEGIN(LIB_OPTIONS); }
library                 {
                            if (keyword(yyscanner, yytext, 0)) {
                                SS.library_statement_index = yyextra->result->token_count - 1;
                                BEGIN(LIBRARY_NAMES);
                            }
                        }
load|loadf|loadk|loadm|loadp|loads|loadarray { if (keyword(yyscanner, yytext, 0)) BEGIN(LOAD_OPTIONS); }
<LOAD_TARGET>"["|"]"    { TOKEN(TK_PUNCT); }
<LOAD_TARGET>"="        { TOKEN(TK_OPERATOR); BEGIN(LOAD_SOURCE); }
plot|winprint           { keyword(yyscanner, yytext, 710); }
run                     { if (keyword(yyscanner, yytext, 0)) BEGIN(RUN_OPTIONS); }
use|saveall             { if (keyword(yyscanner, yytext, 0)) BEGIN(USE_FILE); }
stop                    { if (keyword(yyscanner, yytext, 0)) BEGIN(STOP_OPTIONS); }

<DIRECTIVE_END>";"|";;" {
                            SS.token_line = SS.line;
                            SS.token_column = SS.column;
                            put(yyscanner, "EOPP", TK_PUNCT, 0, nullptr);
                            END_STATEMENT();
                        }
<DIRECTIVE_END>\r*\n(.|\n){0,7} { directive_line_end(yyscanner); }
<DIRECTIVE_END>"@"[^@]*"@"?|"//"|"/*" {
                            yyless(0);
                            SS.token_line = SS.line;
                            SS.token_column = SS.column;
                            put(yyscanner, "EOPP", TK_PUNCT, 0, nullptr);
                            BEGIN(INITIAL);
                        }

\"                      { yyless(0); yy_push_state(STRING_LIT, yyscanner); }
":"                     {
                            bool in_index = innermost() == '[';
                            pos(yytext, yyleng);
                            if (in_index) index_separator(yyscanner);
                            put(yyscanner, yytext, TK_OPERATOR, 0, nullptr);
                            if (in_index) index_separator(yyscanner);
                        }
"?="|":="|"="|"%"|"*"|"+"|"-"|".*"|".*."|"./"|"eqv"|"!"|".^"|"/"|"/="|"<"|"<="|">"|">="|"and"|"|"|".not"|"=="|"*~"|"xor"|"not"|"or"|"$+"|"^"|"~"|".and"|".or"|".xor"|".eqv"|".=="|".>"|".<"|".>="|".<="|"./="|".ne"|".lt"|".le"|".eq"|".gt"|".ge"|"ne"|"lt"|"le"|"eq"|"gt"|"ge"|"$<"|"$<="|"$>"|"$>="|"$=="|"$/="|".$/="|".$<"|".$<="|".$=="|".$>"|".$>="|"$|"|"$~"|"||"|"!="|".!="|"$!="|".$!="|".speq"|".spne"|".splt"|".sple"|".spgt"|".spge"|"'"|".'"|"&" {
                            TOKEN(TK_OPERATOR);
                        }
"("                     {
                            TOKEN(TK_PUNCT);
                            if (bracket_push('(')) return 0;
                            SS.open_parens++;
                        }
")"                     {
                            TOKEN(TK_PUNCT);
                            if (SS.open_parens > 0) SS.open_parens--;
                            SS.declaring_names = 0;
                            bracket_pop();
                        }
"["                     {
                            TOKEN(TK_PUNCT);
                            index_separator(yyscanner);
                            if (bracket_push('[')) return 0;
                            SS.open_brackets++;
                        }
"]"                     {
                            pos(yytext, yyleng);
                            if (SS.open_brackets > 0) SS.open_brackets--;
                            if (SS.bracket_depth > 0) {
                                char popped = innermost();
                                bracket_pop();
                                if (popped == '[') index_separator(yyscanner);
                            }
                            put(yyscanner, yytext, TK_PUNCT, 0, nullptr);
                        }
"{"                     {
                            TOKEN(TK_PUNCT);
                            if (SS.statement_state == 3 && SS.open_parens == 0) {
                                BEGIN(LITERAL_ELEMENT);
                            } else {
                                if (bracket_push('{')) return 0;
                                SS.open_braces++;
                            }
                        }
"}"                     {
                            TOKEN(TK_PUNCT);
                            if (SS.open_braces > 0) SS.open_braces--;
                            bracket_pop();
                        }
","                     {
                            bool in_index = innermost() == '[';
                            pos(yytext, yyleng);
                            if (in_index) index_separator(yyscanner);
                            put(yyscanner, yytext, TK_PUNCT, 0, nullptr);
                            if (in_index) index_separator(yyscanner);
                        }
"->"|"$"|"."            { TOKEN(TK_PUNCT); }

"#define"/{DE}          {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(DEFINE_NAME);
                        }
"#definecs"/{DE}        {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(DEFINECS_NAME);
                        }
"#if"n?"def"/{DE}        {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(IFDEF_NAME);
                        }
"#undef"/{DE}           {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(UNDEF_NAME);
                        }
"#include"/{DE}         {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(INCLUDE_FILE);
                        }
"#srcfile"/"("          {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) {
                                yyinput(yyscanner);
                                pos("(", 1);
                                put(yyscanner, "(", TK_PUNCT, 0, nullptr);
                                BEGIN(SRCFILE_ARG);
                            }
                        }
"#srcline"/"("          {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(SRCLINE_ARG);
                        }
"#ifminkernelversion"/"(" {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (flag) BEGIN(KERNEL_VERSION_ARG);
                        }
"#ifunix"|"#ifmac"|"#ifos2win"|"#ifdos"|"#else"|"#endif"|"#filteroff"|"#filteron"|"#ifcplx"|"#ifdllcall"|"#ifreal"|"#ifx"|"#linesoff"|"#lineson"|"#profile" {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 0, &flag);
                            if (!strcasecmp(yytext, "#ifunix")) open_conditional(true);
                            else if (!strcasecmp(yytext, "#ifmac") || !strcasecmp(yytext, "#ifos2win") ||
                                     !strcasecmp(yytext, "#ifdos")) open_conditional(false);
                            else if (!strcasecmp(yytext, "#else")) else_conditional();
                            else if (!strcasecmp(yytext, "#endif")) endif_conditional();
                            if (flag) BEGIN(DIRECTIVE_END);
                        }
"#"{NAME}               {
                            int flag = 0;
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_PREPROC, 1, &flag);
                            CHECK_END();
                            if (flag) BEGIN(DIRECTIVE_END);
                        }

{NAME}/":"              {
                            const TokenEntry* last = nullptr;
                            const ScanResult* r = yyextra->result;
                            for (int32_t i = r->token_count - 1; i >= 0 && !last; i--)
                                if (r->tokens[i].kind != TK_COMMENT && r->tokens[i].kind != TK_CANCELLED)
                                    last = &r->tokens[i];
                            bool label = !last ||
                                (last->kind == TK_PUNCT && (!strcmp(last->text, ";") || !strcmp(last->text, ";;") ||
                                                            !strcmp(last->text, ":") || !strcmp(last->text, "EOPP"))) ||
                                (last->kind == TK_KEYWORD && !strcasecmp(last->text, "threadstat"));
                            if (label) {
                                pos(yytext, yyleng);
                                put(yyscanner, yytext, TK_LABEL, LONG_NAME(yyleng), nullptr);
                                CHECK_END();
                                yyinput(yyscanner);
                                pos(":", 1);
                                put(yyscanner, ":", TK_PUNCT, 0, nullptr);
                            } else {
                                int flag = 0;
                                pos(yytext, yyleng);
                                uint64_t k = put(yyscanner, yytext, name_kind(TK_NAME), LONG_NAME(yyleng), &flag);
                                CHECK_END();
                                if (k == TK_USER_KEYWORD && flag) BEGIN(COMMAND_TAIL);
                            }
                        }
{NAME}                  {
                            int flag = 0;
                            pos(yytext, yyleng);
                            uint64_t k = put(yyscanner, yytext, name_kind(TK_NAME), LONG_NAME(yyleng), &flag);
                            CHECK_END();
                            if (k == TK_USER_KEYWORD && flag) BEGIN(COMMAND_TAIL);
                        }
"..."                   { pos(yytext, yyleng); put(yyscanner, yytext, name_kind(TK_NAME), 0, nullptr); }
("."|"->")/{NAME}       { TOKEN(TK_PUNCT); SS.expect_struct_member = 1; }
{DEC}|{HEX}             { TOKEN(TK_NUMBER); }

<STRING_LIT>\"([^"\\]|\\[^\n])*\" {
                            TOKEN(TK_STRING);
                            if (yy_top_state(yyscanner) < 0) scan_fatal("start-condition stack underflow");
                            yy_pop_state(yyscanner);
                        }
<STRING_LIT>\"([^"\\]|\\[^\n])*\"\\ { TOKEN(TK_STRING_LEADER); }
<STRING_LIT>";"|";;"    { pos(yytext, yyleng); put(yyscanner, yytext, TK_BAD, 1, nullptr); CHECK_END(); }

<LITERAL_START>{SKIP}   { pos(yytext, yyleng); }
<LITERAL_START>";"|";;" { END_STATEMENT(); }
<LITERAL_START>"{"      { TOKEN(TK_PUNCT); BEGIN(LITERAL_ELEMENT); }
<LITERAL_START>.        { BACK(LITERAL_BARE); }
<LITERAL_ELEMENT>\"     { yyless(0); BEGIN(LITERAL_AFTER); yy_push_state(STRING_LIT, yyscanner); }
<LITERAL_ELEMENT>"}"    { BACK(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>{R}[iI]? { TOKEN(TK_NUMBER); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>{R}[+-]({U}[iI]?|{W}) { TOKEN(TK_NUMBER); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>{R}{WB}*[+-]{WB}+({U}[iI]?|{W}) { TOKEN(TK_NUMBER); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>"("{WB}*[+-]?{DEC}{WB}*","{WB}*[+-]?{DEC}{WB}*")" { TOKEN(TK_NUMBER); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>{W} { TOKEN(TK_STRING_LITERAL); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_ELEMENT,LITERAL_BARE>"/"/[ \t\r\n",;@}] { TOKEN(TK_STRING_LITERAL); if (YY_START == LITERAL_ELEMENT) BEGIN(LITERAL_AFTER); }
<LITERAL_BARE>\"        { yyless(0); yy_push_state(STRING_LIT, yyscanner); }
<LITERAL_AFTER>[ \t]|{LE} { pos(yytext, yyleng); }
<LITERAL_AFTER>","      { TOKEN(TK_PUNCT); BEGIN(LITERAL_ELEMENT); }
<LITERAL_AFTER>"}"      {
                            /* The braced literal is over: what follows it is
                               expression text again ({1 2} * 2, {1 2, 3 4}'). */
                            TOKEN(TK_PUNCT);
                            BEGIN(INITIAL);
                        }
<LITERAL_AFTER>";"|";;" { END_STATEMENT(); }
<LITERAL_AFTER>.        { BACK(LITERAL_ELEMENT); }

<OUTPUT_OPTIONS,OUTPUT_FILE,OUTPUT_MODE,COMPILE_SOURCE,COMPILE_TARGET,CREATE_OPTIONS,CREATE_FILE,CREATE_CLAUSE,CREATE_WITH,CREATE_USING,DLIBRARY_OPTIONS,DLLCALL_OPTIONS,SHOW_OPTIONS,PROC_HEADER,DEFINITION_PARAMS,GOTO_TARGET,COMMAND_TAIL,ED_ARGUMENTS,EDIT_FILE,RUN_OPTIONS,USE_FILE,STOP_OPTIONS,OPEN_HANDLE,OPEN_FILE,OPEN_MODE,SAVE_OPTIONS,SAVE_TARGET,SAVE_NAMES,LOAD_OPTIONS,LOAD_SOURCE,LIB_OPTIONS,LIBRARY_NAMES,SPARSE_DECLARATION>{SKIP} { pos(yytext, yyleng); }
<OUTPUT_OPTIONS,OUTPUT_FILE,OUTPUT_MODE,COMPILE_SOURCE,COMPILE_TARGET,CREATE_OPTIONS,CREATE_FILE,CREATE_CLAUSE,CREATE_WITH,CREATE_USING,COMMAND_TAIL,ED_ARGUMENTS,EDIT_FILE,RUN_OPTIONS,USE_FILE,STOP_OPTIONS,OPEN_HANDLE,OPEN_FILE,OPEN_MODE,SAVE_OPTIONS,SAVE_TARGET,SAVE_NAMES,LOAD_OPTIONS,LOAD_SOURCE,LIB_OPTIONS,SPARSE_DECLARATION,DEFINITION_PARAMS>";"|";;" { END_STATEMENT(); }
<PROC_HEADER>";"|";;"   { SS.in_return_types = 0; END_STATEMENT(); }
<OUTPUT_FILE>"^"{NAME}  { CARET_IN(OUTPUT_MODE); }
<COMPILE_SOURCE>"^"{NAME} { CARET_IN(COMPILE_TARGET); }
<CREATE_FILE>"^"{NAME}  { CARET_IN(CREATE_CLAUSE); }
<OPEN_FILE>"^"{NAME}    { CARET_IN(OPEN_MODE); }
<SAVE_TARGET,SAVE_NAMES>"^"{NAME} { CARET_IN(SAVE_NAMES); }
<LOAD_SOURCE>"^"{NAME}  { CARET_IN(LOAD_TARGET); }
<LIB_OPTIONS>"^"{NAME}  { CARET_IN(LIB_OPTIONS); }
<COMPILE_TARGET,CREATE_WITH,CREATE_USING,RUN_OPTIONS,USE_FILE>"^"{NAME} { CARET_IN(INITIAL); }
<OUTPUT_FILE,COMPILE_SOURCE,COMPILE_TARGET,CREATE_FILE,CREATE_USING,EDIT_FILE,RUN_OPTIONS,USE_FILE,OPEN_FILE,SAVE_TARGET,SAVE_NAMES,LOAD_SOURCE,LIB_OPTIONS>"@"[^@]*"@"?|"^" { RESCAN(); }

<OUTPUT_OPTIONS>file    { TOKEN(TK_STRING_LITERAL); }
<OUTPUT_OPTIONS>"="     { TOKEN(TK_OPERATOR); BEGIN(OUTPUT_FILE); }
<OUTPUT_OPTIONS>.|\n    { BACK(OUTPUT_MODE); }
<OUTPUT_FILE>\"         { STRING_IN(OUTPUT_MODE); }
<OUTPUT_FILE>.|\n       {
                            yyless(0);
                            if (!file_word(yyscanner, TK_FILE_LITERAL)) { BEGIN(INITIAL); return 0; }
                            BEGIN(OUTPUT_MODE);
                        }
<OUTPUT_MODE>on|off|reset { TOKEN(TK_STRING_LITERAL); BEGIN(INITIAL); }
<OUTPUT_MODE>.|\n       { BACK(INITIAL); }

<COMPILE_SOURCE>\"      { STRING_IN(COMPILE_TARGET); }
<COMPILE_SOURCE>.|\n    { WORD_IN(COMPILE_TARGET, ""); }
<COMPILE_TARGET>\"      { STRING_IN(INITIAL); }
<COMPILE_TARGET>.|\n    { WORD_IN(INITIAL, ""); }

<CREATE_OPTIONS>"-v89"|"-v92"|"-v96"|"-w32"|complex { TOKEN(TK_STRING_LITERAL); }
<CREATE_OPTIONS>{NAME}  { NAME_TOKEN(); CHECK_END(); }
<CREATE_OPTIONS>"="     { TOKEN(TK_OPERATOR); BEGIN(CREATE_FILE); }
<CREATE_OPTIONS>.|\n    { BACK(INITIAL); }
<CREATE_FILE>\"         { STRING_IN(CREATE_CLAUSE); }
<CREATE_FILE>.|\n       { WORD_IN(CREATE_CLAUSE, ""); }
<CREATE_CLAUSE>with     { TOKEN(TK_STRING_LITERAL); BEGIN(CREATE_WITH); }
<CREATE_CLAUSE>using    { TOKEN(TK_STRING_LITERAL); BEGIN(CREATE_USING); }
<CREATE_CLAUSE>.|\n     { BACK(INITIAL); }
<CREATE_WITH>[A-Za-z][A-Za-z0-9_]{0,7} { TOKEN(TK_STRING_LITERAL); BEGIN(INITIAL); }
<CREATE_WITH>.|\n       { BACK(INITIAL); }
<CREATE_USING>\"        { STRING_IN(INITIAL); }
<CREATE_USING>.|\n      { WORD_IN(INITIAL, ""); }

<DLIBRARY_OPTIONS>"-"[ad] { TOKEN(TK_STRING_LITERAL); }
<DLIBRARY_OPTIONS>.|\n  { BACK(INITIAL); }
<DLLCALL_OPTIONS>[-/][rv] { TOKEN(TK_STRING_LITERAL); }
<DLLCALL_OPTIONS>{NAME} { NAME_TOKEN(); CHECK_END(); BEGIN(INITIAL); }
<DLLCALL_OPTIONS>.|\n   { BACK(INITIAL); }
<SHOW_OPTIONS>[-/][fgklmps]+ { TOKEN(TK_STRING_LITERAL); }
<SHOW_OPTIONS>.|\n      { BACK(INITIAL); }

<PROC_HEADER>"("        { TOKEN(TK_PUNCT); }
<PROC_HEADER>")"        { TOKEN(TK_PUNCT); SS.in_return_types = 0; }
<PROC_HEADER>"="        { TOKEN(TK_OPERATOR); }
<PROC_HEADER>","        { if (SS.in_return_types) TOKEN(TK_PUNCT); else BACK(INITIAL); }
<PROC_HEADER>[0-9]+     { TOKEN(TK_INTEGER); }
<PROC_HEADER>struct     {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, name_kind(TK_KEYWORD), 0, nullptr);
                            SS.expect_struct_type = 1;
                            SS.in_return_types = 1;
                        }
<PROC_HEADER>matrix     {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, name_kind(TK_KEYWORD), 0, nullptr);
                            SS.in_return_types = 1;
                        }
<PROC_HEADER>{NAME}     {
                            if (SS.in_return_types) {
                                NAME_TOKEN();
                                CHECK_END();
                            } else {
                                pos(yytext, yyleng);
                                put(yyscanner, yytext, TK_PROC_NAME, LONG_NAME(yyleng), nullptr);
                                CHECK_END();
                                BEGIN(DEFINITION_PARAMS);
                            }
                        }
<PROC_HEADER>.|\n       { SS.in_return_types = 0; BACK(INITIAL); }
<DEFINITION_PARAMS>"("  { TOKEN(TK_PUNCT); SS.declaring_names = 1; BEGIN(INITIAL); }
<DEFINITION_PARAMS>.|\n { BACK(INITIAL); }

<GOTO_TARGET>{NAME}     {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_LABEL, LONG_NAME(yyleng), nullptr);
                            CHECK_END();
                            BEGIN(INITIAL);
                        }
<GOTO_TARGET>.|\n       { BACK(INITIAL); }
<COMMAND_TAIL>"^"       { pos(yytext, yyleng); BEGIN(INITIAL); }
<COMMAND_TAIL>.|\n      { yyless(0); tail_reader(yyscanner); BEGIN(INITIAL); }
<ED_ARGUMENTS>"="       { TOKEN(TK_PUNCT); BEGIN(COMMAND_TAIL); }
<ED_ARGUMENTS>.|\n      { BACK(COMMAND_TAIL); }
<EDIT_FILE>"@"[^@]*"@"? { RESCAN(); }
<EDIT_FILE>\"           { STRING_IN(INITIAL); }
<EDIT_FILE>.|\n         { WORD_IN(INITIAL, ""); }
<RUN_OPTIONS>"-r"       { TOKEN(TK_STRING_LITERAL); }
<RUN_OPTIONS>\"         { STRING_IN(INITIAL); }
<RUN_OPTIONS>.|\n       { WORD_IN(INITIAL, ""); }
<USE_FILE>\"            { STRING_IN(INITIAL); }
<USE_FILE>.|\n          { WORD_IN(INITIAL, ""); }
<STOP_OPTIONS>[-/][cl]/([ \t\r\n;/-]) { TOKEN(TK_STRING_LITERAL); }
<STOP_OPTIONS>.|\n      { BACK(INITIAL); }

<OPEN_HANDLE>{NAME}     { NAME_TOKEN(); CHECK_END(); }
<OPEN_HANDLE>"="        { TOKEN(TK_OPERATOR); BEGIN(OPEN_FILE); }
<OPEN_HANDLE>.|\n       { BACK(INITIAL); }
<OPEN_FILE>\"           { STRING_IN(OPEN_MODE); }
<OPEN_FILE>.|\n         { WORD_IN(OPEN_MODE, ""); }
<OPEN_MODE>for|read|append|update { TOKEN(TK_STRING_LITERAL); }
<OPEN_MODE>varindxi?    { TOKEN(TK_STRING_LITERAL); BEGIN(INITIAL); }
<OPEN_MODE>.|\n         { BACK(INITIAL); }

<SAVE_OPTIONS>"-v9"[26]/[ \t\r\n] { TOKEN(TK_STRING_LITERAL); }
<SAVE_OPTIONS>path/[ \t]*"=" { TOKEN(TK_STRING_LITERAL); }
<SAVE_OPTIONS>"="       { TOKEN(TK_OPERATOR); BEGIN(SAVE_TARGET); }
<SAVE_OPTIONS>.|\n      { BACK(SAVE_NAMES); }
<SAVE_TARGET>"="        { TOKEN(TK_OPERATOR); }
<SAVE_TARGET>\"         { STRING_IN(SAVE_NAMES); }
<SAVE_TARGET>.|\n       { WORD_IN(SAVE_NAMES, ""); }
<SAVE_NAMES>","         { TOKEN(TK_PUNCT); }
<SAVE_NAMES>"="         { TOKEN(TK_OPERATOR); }
<SAVE_NAMES>\"          { STRING_IN(SAVE_NAMES); }
<SAVE_NAMES>{NAME}/[ \t]*[,;] { NAME_TOKEN(); CHECK_END(); }
<SAVE_NAMES>.|\n        { WORD_IN(SAVE_NAMES, "="); }

<LOAD_OPTIONS>path/[ \t]*"=" { TOKEN(TK_STRING_LITERAL); }
<LOAD_OPTIONS>"="       { TOKEN(TK_OPERATOR); BEGIN(LOAD_SOURCE); }
<LOAD_OPTIONS>.|\n      { BACK(LOAD_TARGET); }
<LOAD_SOURCE>"="        { TOKEN(TK_OPERATOR); }
<LOAD_SOURCE>\"         { STRING_IN(LOAD_TARGET); }
<LOAD_SOURCE>.|\n       { WORD_IN(LOAD_TARGET, ","); }

<LIB_OPTIONS>"-"({LIBOPT})/{WORDEND} { TOKEN(TK_STRING_LITERAL); }
<LIB_OPTIONS>\"         { STRING_IN(LIB_OPTIONS); }
<LIB_OPTIONS>.|\n       { WORD_IN(LIB_OPTIONS, ""); }
<LIBRARY_NAMES>";"|";;" { library_end(yyscanner, yytext); }
<LIBRARY_NAMES>","      { TOKEN(TK_PUNCT); }
<LIBRARY_NAMES>\"       { STRING_IN(LIBRARY_NAMES); }
<LIBRARY_NAMES>.|\n     { WORD_IN(LIBRARY_NAMES, ","); }

<SPARSE_DECLARATION>matrix { pos(yytext, yyleng); put(yyscanner, yytext, name_kind(TK_KEYWORD), 0, nullptr); }
<SPARSE_DECLARATION>{NAME} { NAME_TOKEN(); CHECK_END(); SS.declaring_names = 0; BEGIN(INITIAL); }
<SPARSE_DECLARATION>.|\n { SS.declaring_names = 0; BACK(INITIAL); }

<DEFINE_NAME,DEFINECS_NAME,IFDEF_NAME,UNDEF_NAME,INCLUDE_FILE,DEFINE_VALUE>[ \t]+ { pos(yytext, yyleng); }
<DEFINE_NAME,DEFINECS_NAME>{NAME} {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, YY_START == DEFINE_NAME ? TK_DEFINE_NAME : TK_DEFINECS_NAME,
                                LONG_NAME(yyleng), nullptr);
                            CHECK_END();
                            BEGIN(DEFINE_VALUE);
                        }
<DEFINE_NAME,DEFINECS_NAME,DEFINE_VALUE,IFDEF_NAME,UNDEF_NAME,INCLUDE_FILE>{DECHAR} { BACK(DIRECTIVE_END); }
<DEFINE_NAME,DEFINECS_NAME>.|\n { BACK(INITIAL); }
<DEFINE_VALUE>.         { yyless(0); if (!define_value(yyscanner)) return 0; BEGIN(DIRECTIVE_END); }
<IFDEF_NAME,UNDEF_NAME>{NAME}/{DE} {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, YY_START == IFDEF_NAME ? TK_IFDEF_NAME : TK_UNDEF_NAME,
                                LONG_NAME(yyleng), nullptr);
                            CHECK_END();
                            BEGIN(DIRECTIVE_END);
                        }
<IFDEF_NAME,UNDEF_NAME>.|\n { BACK(DIRECTIVE_END); }
<INCLUDE_FILE>.         {
                            yyless(0);
                            if (!file_word(yyscanner, TK_INCLUDE_FILE)) {
                                SS.token_line = SS.line;
                                SS.token_column = SS.column;
                                put(yyscanner, "EOPP", TK_PUNCT, 0, nullptr);
                                return 0;
                            }
                            BEGIN(DIRECTIVE_END);
                        }
<SRCFILE_ARG>[^\n]+/")" {
                            /* The name runs up to the last ")" of the line and
                               may hold further ones; an empty name leaves the
                               ")" to the rule below. */
                            TOKEN(TK_INCLUDE_FILE);
                        }
<SRCFILE_ARG>"@"[^@]*"@"|"/*"|"//"|"*/" {
                            /* A comment where no name runs to a ")" ends the
                               argument, so that the name is looked for once. */
                            BACK(DIRECTIVE_END);
                        }
<SRCLINE_ARG,KERNEL_VERSION_ARG>"(" { TOKEN(TK_PUNCT); }
<SRCLINE_ARG>[0-9]+/")" { TOKEN(TK_INTEGER); }
<KERNEL_VERSION_ARG>[0-9]+("."[0-9]+){0,2}/")" { TOKEN(TK_KERNEL_VERSION); }
<SRCFILE_ARG,SRCLINE_ARG,KERNEL_VERSION_ARG>")" { TOKEN(TK_PUNCT); BEGIN(DIRECTIVE_END); }
<SRCFILE_ARG,SRCLINE_ARG,KERNEL_VERSION_ARG>.|\n { BACK(DIRECTIVE_END); }

<*>"/*"                 { if (!block_comment(yyscanner)) return 0; }
<*>"*/"                 {
                            pos(yytext, yyleng);
                            put(yyscanner, yytext, TK_COMMENT, 1, nullptr);
                            SS.comment_depth = 0;
                        }
<*>"@"[^@]*"@"          { TOKEN(TK_COMMENT); }
<*>^"///"[^\n]*\n       { TOKEN(TK_COMMENT); }
<*>"//"                 { if (!line_comment(yyscanner)) return 0; }
<*>({B}+|{LE})/({LOOKAHEAD}) {
                            if (YY_START == DIRECTIVE_END && strchr(yytext, '\n')) directive_line_end(yyscanner);
                            else pos(yytext, yyleng);
                        }
<*>{B}+|{LE}            {
                            if (YY_START == DIRECTIVE_END && strchr(yytext, '\n')) directive_line_end(yyscanner);
                            else { pos(yytext, yyleng); blank_run(yyscanner, false); }
                        }
<*>\r                   { pos(yytext, yyleng); }
<*>\0                   { pos(yytext, yyleng); put(yyscanner, "\\0", TK_BAD, 1, nullptr); CHECK_END(); }
<*>";"|";;"             { END_STATEMENT(); }
<*>.                    { pos(yytext, yyleng); put(yyscanner, yytext, TK_BAD, 1, nullptr); CHECK_END(); }
<DEFINE_VALUE><<EOF>>   {
                            SS.token_line = SS.line;
                            SS.token_column = SS.column;
                            put(yyscanner, "EOPP", TK_PUNCT, 0, nullptr);
                            BEGIN(INITIAL);
                            return 0;
                        }
<<EOF>>                 { return 0; }

%%

static void scan_fatal(const char* msg) {
    fprintf(stderr, "%s\n", msg);
    exit(2);
}

static void pos(const char* text, size_t n) {
    SS.token_line = SS.line;
    SS.token_column = SS.column;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        SS.char_offset++;
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
        if (c == '\n') {
            SS.line++;
            SS.column = 1;
        } else {
            SS.column++;
        }
    }
}

/* Counts one character read by a reader; next is the character after it. */
static void count_char(int c, int next) {
    SS.char_offset++;
    if (c == '\r' && next == '\n') return;
    if (c == '\n') {
        SS.line++;
        SS.column = 1;
    } else {
        SS.column++;
    }
}

static uint64_t put(yyscan_t s, const char* text, uint64_t kind, uint64_t error, int* flag) {
    ScanContext* ctx = orvik_yyget_extra(s);
    int local = 0;
    return append_token(ctx->ws, ctx->result, text, kind, error, SS.token_line, SS.token_column,
                        SS.line, SS.column, flag ? flag : &local, s);
}

static uint64_t name_kind(uint64_t plain) {
    if (SS.expect_threadfor_var) return TK_THREADFOR_VAR;
    if (SS.expect_struct_type) return TK_STRUCT_TYPE;
    if (SS.expect_struct_member) return TK_STRUCT_MEMBER;
    return plain;
}

/* Stores a keyword word; 1 when it was stored as a keyword starting a statement. */
static int keyword(yyscan_t s, const char* text, uint64_t error_plain) {
    uint64_t kind = name_kind(TK_KEYWORD);
    int flag = 0;
    pos(text, strlen(text));
    uint64_t stored = put(s, text, kind, kind == TK_KEYWORD ? error_plain : 0, &flag);
    return stored == TK_KEYWORD && flag;
}

/* Matches that may begin in one place in a row: more than the start
 * conditions that put back what they matched can pass it through. */
constexpr int32_t MATCHES_IN_PLACE_LIMIT = 64;

static std::atomic<uint64_t> stuck_scans{0};

uint64_t scan_stuck_count() { return stuck_scans.load(); }

/* 0 to run the rule, 1 when the scan was stuck and its character was taken
 * instead, 2 when that ends the scan. */
static int stuck_match(yyscan_t s) {
    struct yyguts_t* yyg = (struct yyguts_t*)s;
    int64_t start = yytext - YY_CURRENT_BUFFER_LVALUE->yy_ch_buf;
    if (start != SS.last_match_start) {
        SS.last_match_start = start;
        SS.matches_in_place = 0;
        return 0;
    }
    if (++SS.matches_in_place < MATCHES_IN_PLACE_LIMIT) return 0;
    stuck_scans++;
    SS.matches_in_place = 0;
    yyless(1);
    pos(yytext, 1);
    put(s, yytext[0] ? yytext : "\\0", TK_BAD, 1, nullptr);
    BEGIN(INITIAL);
    return give_up(s) ? 2 : 1;
}

static bool give_up(yyscan_t s) {
    struct yyguts_t* yyg = (struct yyguts_t*)s;
    if (yyextra->result->error_count <= 4) return false;
    BEGIN(INITIAL);
    return true;
}

static int bracket_push(char c) {
    if (SS.bracket_depth + 1 >= SS.bracket_capacity) {
        uint64_t cap = SS.bracket_capacity ? SS.bracket_capacity * 2 : 256;
        char* grown = static_cast<char*>(realloc(SS.brackets, cap));
        if (!grown) {
            SS.out_of_memory = 1;
            return 1;
        }
        SS.brackets = grown;
        SS.bracket_capacity = cap;
    }
    SS.brackets[++SS.bracket_depth] = c;
    return 0;
}

static void bracket_pop() {
    if (SS.bracket_depth > 0) SS.bracket_depth--;
}

static char innermost() { return SS.brackets ? SS.brackets[SS.bracket_depth] : 0; }

/* An empty index separator at the current position. */
static void index_separator(yyscan_t s) {
    uint64_t line = SS.token_line, column = SS.token_column;
    SS.token_line = SS.line;
    SS.token_column = SS.column;
    put(s, "", TK_INDEX_SEPARATOR, 0, nullptr);
    SS.token_line = line;
    SS.token_column = column;
}

static bool last_is_separator(yyscan_t s) {
    const ScanResult* r = orvik_yyget_extra(s)->result;
    return r->token_count > 0 && r->tokens[r->token_count - 1].kind == TK_INDEX_SEPARATOR;
}

/* A blank run that no operator follows: a print separator between print
 * items, or an index separator between the parts of an index. */
static void blank_run(yyscan_t s, bool print_items) {
    ScanContext* ctx = orvik_yyget_extra(s);
    int expects = last_token_expects_operand(ctx->result);
    bool open = SS.open_parens || SS.open_brackets || SS.open_braces;
    bool index = innermost() == '[';
    if (print_items ? !open : ((SS.statement_state == 1 || SS.statement_state == 2) && !open)) {
        if (!expects) put(s, " ", TK_PRINT_SEPARATOR, 0, nullptr);
        if (print_items || !index) return;
    }
    if (index && !expects && !last_is_separator(s)) put(s, "", TK_INDEX_SEPARATOR, 0, nullptr);
}

/* A line end closes the directive line; characters after it are scanned again. */
static void directive_line_end(yyscan_t s) {
    struct yyguts_t* yyg = (struct yyguts_t*)s;
    int n = 0;
    while (yytext[n] == '\r') n++;
    n++;
    yyless(n);
    SS.token_line = SS.line;
    SS.token_column = SS.column;
    put(s, "EOPP", TK_PUNCT, 0, nullptr);
    pos(yytext, yyleng);
    BEGIN(INITIAL);
}

/* The character k places ahead of the scanner's position, -1 past the end. */
static int peek(yyscan_t s, int64_t k) {
    struct yyguts_t* yyg = (struct yyguts_t*)s;
    int64_t at = yyg->yy_c_buf_p - YY_CURRENT_BUFFER_LVALUE->yy_ch_buf;
    if (at + k >= yyextra->length) return -1;
    return k == 0 ? static_cast<unsigned char>(yyg->yy_hold_char)
                  : static_cast<unsigned char>(yyg->yy_c_buf_p[k]);
}

/* Consumes one character and counts it; -1 at the end of the input. */
static int take(yyscan_t s) {
    int c = peek(s, 0);
    if (c < 0) return -1;
    yyinput(s);
    count_char(c, peek(s, 0));
    return c;
}

/* The rest of a nested block comment after its opening; false when the input ended. */
static bool block_comment(yyscan_t s) {
    pos("/*", 2);
    uint64_t line = SS.token_line, column = SS.token_column;
    SS.comment_depth = 1;
    while (SS.comment_depth > 0) {
        int c = take(s);
        if (c < 0) {
            SS.token_line = line;
            SS.token_column = column;
            put(s, "/**/", TK_COMMENT, 1, nullptr);
            return false;
        }
        if (c == '/' && peek(s, 0) == '*') {
            take(s);
            SS.comment_depth++;
        } else if (c == '*' && peek(s, 0) == '/') {
            take(s);
            SS.comment_depth--;
        }
    }
    SS.token_line = line;
    SS.token_column = column;
    put(s, "/**/", TK_COMMENT, 0, nullptr);
    return true;
}

/* A "//" comment up to and including its line feed; false when the input ended. */
static bool line_comment(yyscan_t s) {
    pos("//", 2);
    uint64_t line = SS.token_line, column = SS.token_column;
    for (;;) {
        int c = peek(s, 0);
        if (c < 0) {
            SS.token_line = line;
            SS.token_column = column;
            put(s, "//", TK_COMMENT, 0, nullptr);
            return false;
        }
        if (c == '\n') break;
        take(s);
    }
    SS.token_line = line;
    SS.token_column = column;
    put(s, "//", TK_COMMENT, 0, nullptr);
    take(s);
    return true;
}

/* Collects a command word, bounded by the work buffer: past it the word is
 * still consumed, but only its first part is kept and it carries error 6. */
namespace {
struct Word {
    std::string text;
    bool too_long = false;
    void add(int c) {
        if (static_cast<int64_t>(text.size()) < SCAN_WORK_BUFFER - 1) text.push_back(static_cast<char>(c));
        else too_long = true;
    }
};
}  // namespace

static bool comment_starts(yyscan_t s) {
    return peek(s, 0) == '/' && (peek(s, 1) == '/' || peek(s, 1) == '*');
}

/* The word reader of command arguments: a quoted string (kind 7) or a file
 * word (kind 31). Returns the character that ended the word, 0 at the end of
 * the input, -1 when nothing was read (the caller scans it in INITIAL). */
static int word_reader(yyscan_t s, const char* extra) {
    ScanContext* ctx = orvik_yyget_extra(s);
    Word w;
    uint64_t line = SS.line, column = SS.column;
    uint64_t kind = TK_FILE_LITERAL;
    int ended = 0;
    if (peek(s, 0) == '"') {
        kind = TK_STRING;
        w.add(take(s));
        for (;;) {
            int c = peek(s, 0);
            if (c < 0) break;
            if (c == '\n' || c == '\r' || c == '*' || c == '@' || comment_starts(s)) {
                ended = c;
                break;
            }
            w.add(take(s));
            if (c == '"') {
                ended = c;
                break;
            }
        }
    } else {
        for (;;) {
            int c = peek(s, 0);
            if (c < 0) break;
            if (c == '\r' || c == '\n' || c == '*' || c == '@' || c == ' ' || c == '\t' || c == ';' ||
                c == '"' || (c && strchr(extra, c)) || comment_starts(s)) {
                ended = c;
                break;
            }
            w.add(take(s));
        }
    }
    if (w.text.empty() && !w.too_long) return ended ? -1 : 0;
    SS.token_line = line;
    SS.token_column = column;
    int flag = 0;
    append_token(ctx->ws, ctx->result, w.text.c_str(), kind, w.too_long ? 6 : 0, line, column,
                 SS.line, SS.column, &flag, s);
    if (give_up(s)) return 0;
    return ended;
}

int read_word_token(WorkspaceInfo*, ScanResult*, const char* extra_terminators, int* statement_flag,
                    void* scanner) {
    if (statement_flag) *statement_flag = 0;
    int c = word_reader(scanner, extra_terminators ? extra_terminators : "");
    return c < 0 ? 0 : c;
}

/* The file word of output files and #include; false when the input ended. */
static bool file_word(yyscan_t s, uint64_t kind) {
    Word w;
    uint64_t line = SS.line, column = SS.column;
    bool quoted = peek(s, 0) == '"';
    if (quoted) w.add(take(s));
    for (;;) {
        int c = peek(s, 0);
        if (c < 0) break;
        if (c == '\n' || c == '\r' || c == '*' || c == '@' || comment_starts(s)) break;
        if (!quoted && (c == ' ' || c == '\t' || c == ';')) break;
        w.add(take(s));
        if (quoted && c == '"') break;
    }
    SS.token_line = line;
    SS.token_column = column;
    put(s, w.text.c_str(), kind, w.too_long ? 6 : 0, nullptr);
    return peek(s, 0) >= 0 && !give_up(s);
}

/* The rest of the statement as the one string argument of a command. */
static void tail_reader(yyscan_t s) {
    Word w;
    for (;;) {
        int c = peek(s, 0);
        if (c < 0 || c == ';') break;
        if (c == '/' && peek(s, 1) == '/') {
            while (peek(s, 0) >= 0 && take(s) != '\n') {
            }
        } else if (c == '/' && peek(s, 1) == '*') {
            take(s);
            take(s);
            int depth = 1;
            while (depth > 0 && peek(s, 0) >= 0) {
                int d = take(s);
                if (d == '/' && peek(s, 0) == '*') {
                    take(s);
                    depth++;
                } else if (d == '*' && peek(s, 0) == '/') {
                    take(s);
                    depth--;
                }
            }
        } else if (c == '/' && peek(s, 1) == ';') {
            w.add(take(s));
            break;
        } else if (c == '/') {
            w.add(take(s));
            if (peek(s, 0) >= 0) w.add(take(s));
        } else if (c == '@') {
            take(s);
            while (peek(s, 0) >= 0 && take(s) != '@') {
            }
        } else if (c == '"') {
            w.add(take(s));
            while (peek(s, 0) >= 0) {
                int d = take(s);
                w.add(d);
                if (d == '\\' && peek(s, 0) >= 0) w.add(take(s));
                else if (d == '"') break;
            }
        } else {
            w.add(take(s));
        }
    }
    if (!w.text.empty() || w.too_long)
        put(s, w.text.c_str(), TK_STRING_LITERAL, w.too_long ? 6 : 0, nullptr);
}

/* The replacement text of #define; false when the input ended in it. */
static bool define_value(yyscan_t s) {
    int64_t n = 0;
    for (;;) {
        int c = peek(s, n);
        if (c < 0 || c == '\n' || c == '@') break;
        if (c == '/' && (peek(s, n + 1) == '/' || peek(s, n + 1) == '*')) break;
        if (c == '\r') {
            int64_t k = n;
            while (peek(s, k) == '\r') k++;
            if (peek(s, k) == '\n') break;
        }
        n++;
    }
    bool ended = peek(s, n) < 0;
    int64_t keep = n;
    while (keep > 0 && (peek(s, keep - 1) == ' ' || peek(s, keep - 1) == '\t')) keep--;
    bool semicolon = keep > 0 && peek(s, keep - 1) == ';';
    int64_t text_length = semicolon ? keep - 1 : keep;
    Word w;
    uint64_t line = SS.line, column = SS.column;
    for (int64_t i = 0; i < text_length; i++) w.add(take(s));
    // With the input ended, what follows the text is dropped; otherwise it
    // stays for DIRECTIVE_END, the ";" scanned there as the statement end.
    if (ended)
        while (peek(s, 0) >= 0) take(s);
    SS.token_line = line;
    SS.token_column = column;
    put(s, w.text.c_str(), TK_DEFINE_TEXT, w.too_long ? 6 : 0, nullptr);
    if (give_up(s)) return false;
    if (ended) {
        SS.token_line = SS.line;
        SS.token_column = SS.column;
        put(s, "EOPP", TK_PUNCT, 0, nullptr);
        return false;
    }
    return true;
}

static void caret_name(yyscan_t s, const char* text, size_t n) {
    pos(text, 1);
    put(s, "^", TK_OPERATOR, 0, nullptr);
    pos(text + 1, n - 1);
    put(s, text + 1, name_kind(TK_NAME), LONG_NAME(n - 1), nullptr);
}

/* "new" as the first statement of a text makes the classifier ignore the
 * workspace's global symbols for the rest of the scan. */
static void new_statement(yyscan_t s) {
    const ScanResult* r = orvik_yyget_extra(s)->result;
    int skip = 1;
    for (int32_t i = 0; i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.error) break;
        uint64_t k = t.kind;
        if (k == TK_FUNCTION || (k == TK_KEYWORD && strcasecmp(t.text, "new")) || k == 3 || k == 5 ||
            k == 6 || k == 7 || k == 12 || k == 13 || k == 14 || k == 20 || k == 23 || k == 26 ||
            (k >= 29 && k <= 36) || k == 38) {
            skip = 0;
            break;
        }
    }
    SS.skip_global_lookup = skip;
}

/* "struct" opens a struct type where a declaration can stand. */
static void struct_keyword(yyscan_t s, bool starts) {
    if (SS.in_declare || SS.in_external) {
        SS.expect_struct_type = 1;
        return;
    }
    bool member = false;
    if (!starts && !SS.declaring_names) {
        const ScanResult* r = orvik_yyget_extra(s)->result;
        const TokenEntry* before[2] = {nullptr, nullptr};
        int found = 0;
        for (int32_t i = r->token_count - 2; i >= 0 && found < 2; i--)
            if (r->tokens[i].kind != TK_COMMENT && r->tokens[i].kind != TK_CANCELLED)
                before[found++] = &r->tokens[i];
        member = found == 2 && before[0]->kind == TK_PUNCT && !strcmp(before[0]->text, "{") &&
                 before[1]->kind == TK_STRUCT_TYPE;
    }
    if (starts || SS.declaring_names || member) {
        SS.expect_struct_type = 1;
        if (SS.in_procedure) SS.declaring_names = 1;
    }
}

/* The ";" of a library statement: the libraries it names become the ones
 * the classifier consults for user keywords. */
static void library_end(yyscan_t s, const char* text) {
    ScanContext* ctx = orvik_yyget_extra(s);
    ScanResult* r = ctx->result;
    pos(text, strlen(text));
    SS.in_declare = SS.in_external = SS.declaring_names = 0;
    put(s, text, TK_PUNCT, 0, nullptr);
    struct yyguts_t* yyg = (struct yyguts_t*)s;
    BEGIN(INITIAL);
    int32_t first = SS.library_statement_index, last = r->token_count - 1;
    SS.library_statement_index = -1;
    if (first < 0 || last <= first || r->tokens[first].kind != TK_KEYWORD ||
        strcasecmp(r->tokens[first].text, "library"))
        return;
    int names = 0;
    for (int32_t i = first; i < last; i++)
        if (r->tokens[i].kind == TK_FILE_LITERAL || r->tokens[i].kind == TK_STRING) names++;
    if (!names) return;
    std::string line;
    for (int32_t i = first; i < last; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.kind != TK_COMMENT && t.kind != TK_CANCELLED) line += t.text;
        line += ' ';
    }
    line += r->tokens[last].text;
    pLibd* libraries = scan_library_descriptor_new();
    const TokenEntry& k = r->tokens[first];
    if (scan_result_add_library_line(r, line.c_str(), libraries, k.start_line, k.start_column,
                                     r->tokens[last].end_line, r->tokens[last].end_column)) {
        scan_library_descriptor_free(libraries);
        return;
    }
    if (libraries) {
        char* cursor = r->library_lines[r->library_line_count - 1].text;
        scan_load_active_libraries(ctx->ws, libraries, &cursor);
    }
}

static void open_conditional(bool truth) {
    if (SS.conditional_level < 32) {
        SS.branch_stack[SS.conditional_level] = 0;
        SS.conditional_level++;
    }
    if (!truth && !SS.preprocessor_only) {
        SS.preprocessor_only = 1;
        SS.skip_level = SS.conditional_level;
    }
}

static void else_conditional() {
    int32_t l = SS.conditional_level;
    if (l - 1 >= 0 && l - 1 <= 31) SS.branch_stack[l - 1] = 1;
    if (!SS.preprocessor_only) {
        SS.preprocessor_only = 1;
        SS.skip_level = l;
    } else if (SS.skip_level == l) {
        SS.preprocessor_only = 0;
        SS.skip_level = 0;
    }
}

static void endif_conditional() {
    if (SS.conditional_level > 0) {
        if (SS.preprocessor_only && SS.skip_level == SS.conditional_level) {
            SS.preprocessor_only = 0;
            SS.skip_level = 0;
        }
        SS.conditional_level--;
    }
}

void scanner_return_to_initial(void* scanner) {
    struct yyguts_t* yyg = (struct yyguts_t*)scanner;
    BEGIN(INITIAL);
}

/* The rules with trailing context of variable length keep one state per
 * character that a match looks at, and a match may look through the rest of
 * the text (a long string or line, an "@" comment left open): the state
 * buffer gets room for the whole text, not only the generator's 16K
 * characters, past which a match would write beyond it. */
int scan_reserve_states(void* scanner, int64_t length) {
    struct yyguts_t* yyg = (struct yyguts_t*)scanner;
    const int64_t states = (length > YY_BUF_SIZE ? length : YY_BUF_SIZE) + 4;
    yyfree(yyg->yy_state_buf, scanner);
    yyg->yy_state_buf =
        (yy_state_type*)yyalloc(size_t(states) * sizeof(yy_state_type), scanner);
    return yyg->yy_state_buf ? 0 : 1;
}

int scan_tokens(WorkspaceInfo*, ScanResult*, void* scanner) {
    scan_lex(scanner);
    return 0;
}
