/* The statement grammar. It validates a scanned text and builds no tree;
 * its only products are the syntax error marks and the threadfor checks that
 * hang on a few of its reductions. Every terminal carries the number of its
 * token in the scan result; a nonterminal carries that of its first symbol. */

%define api.pure full
%define api.prefix {orvik_yy}
%define api.value.type {int}
%define parse.error verbose
%parse-param {ParseContext* ctx}
%lex-param {ParseContext* ctx}

%code requires {
struct ParseContext;
}

%code {
#include <strings.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "scanner/parse_internal.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
/* Terminal names in messages lose their surrounding double quotes. */
#define yytnamerr orvik_tnamerr
static std::ptrdiff_t orvik_tnamerr(char* out, const char* name);

static int orvik_yylex(int* value, ParseContext* ctx);
static void orvik_yyerror(ParseContext* ctx, const char* message);
}

%token
    T_BREAK "'break'"
    T_CLEAR "'clear'"
    T_CLEARG "'clearg'"
    T_CLS "'cls'"
    T_COMLOG "'comlog'"
    T_COMPILE "'compile'"
    T_CONTINUE "'continue'"
    T_CREATE "'create'"
    T_DEBUG "'debug'"
    T_DECLARE "'declare'"
    T_DLIBRARY "'dlibrary'"
    T_DLLCALL "'dllcall'"
    T_DO "'do'"
    T_EDIT "'edit'"
    T_ELSE "'else'"
    T_ELSEIF "'elseif'"
    T_ENDIF "'endif'"
    T_ENDO "'endo'"
    T_ENDP "'endp'"
    T_EXTERNAL "'external'"
    T_FORMAT "'format'"
    T_GOSUB "'gosub'"
    T_GOTO "'goto'"
    T_IF "'if'"
    T_LET "'let'"
    T_LIB "'lib'"
    T_LIBRARY "'library'"
    T_LOAD "'load'"
    T_LOCAL "'local'"
    T_LOCATE "'locate'"
    T_LPRINT "'lprint'"
    T_LSHOW "'lshow'"
    T_NEW "'new'"
    T_OPEN "'open'"
    T_OUTPUT "'output'"
    T_PRINT "'print'"
    T_RUN "'run'"
    T_SAVE "'save'"
    T_SAVEALL "'saveall'"
    T_SCREEN "'screen'"
    T_SHOW "'show'"
    T_STOP "'stop'"
    T_STRUCT "'struct'"
    T_SYSTEM "'system'"
    T_THREADBEGIN "'threadbegin'"
    T_THREADEND "'threadend'"
    T_THREADFOR "'threadfor'"
    T_THREADJOIN "'threadjoin'"
    T_THREADSTAT "'threadstat'"
    T_TRAP "'trap'"
    T_UNTIL "'until'"
    T_USE "'use'"
    T_WHILE "'while'"
    T_CALL "CALL"
    T_CALLEXE "CALLEXE"
    T_CALLKEY "CALLKEY"
    T_CALLPROC "CALLPROC"
    T_CALLUDF "CALLUDF"
    T_CHKINTR "CHKINTR"
    T_CLOSE "'close'"
    T_DOS "DOS"
    T_EDEX "EDEX"
    T_ENDIT "ENDIT"
    T_EXPR "EXPR"
    T_GDELETE "GDELETE"
    T_GRAPH "GRAPH"
    T_SCROLL "SCROLL"
    T_GTRACE "GTRACE"
    T_MISSTRNG "MISSTRNG"
    T_OTWIDTH "OTWIDTH"
    T_VPSYM "VPSYM"
    T_ARRAY_MEMBER "array member"
    T_ITER "ITER"
    T_ITEREND "ITEREND"
    T_LINEQQ "LINEQQ"
    T_LOADARRAY "LOADARRAY"
    T_LOADEXE "LOADEXE"
    T_LOADF "LOADF"
    T_LOADK "LOADK"
    T_LOADM "LOADM"
    T_LOADP "LOADP"
    T_LOADS "LOADS"
    T_LOOPNEXTINDEX "LOOPNEXTINDEX"
    T_LPWIDTH "LPWIDTH"
    T_MASKOFF "MASKOFF"
    T_MASKON "MASKON"
    T_MATRIXLET "MATRIXLET"
    T_NDPCLEX "NDPCLEX"
    T_VPLOT "VPLOT"
    T_WINPRINT "WINPRINT"
    T_POP "POP"
    T_PRECSET "PRECSET"
    T_PRINTDOS "PRINTDOS"
    T_PROCRET "PROCRET"
    T_PUSH "PUSH"
    T_RECON "RECON"
    T_REMOD "REMOD"
    T_REMULT "REMULT"
    T_RESEED "RESEED"
    T_RETP "'retp'"
    T_SETARRAY "SETARRAY"
    T_SPARSEMATLET "SPARSEMATLET"
    T_STRINGLET "STRINGLET"
    T_THREADENDFOR "THREADENDFOR"
    T_USERERR "USERERR"
    T_USERERRAT "USERERRAT"
    T_SCALAR_MEMBER "scalar member"
    T_SYM107 "'&'"
    T_SYM108 "':'"
    T_SYM109 "'='"
    T_EQV "EQV"
    T_XOR "XOR"
    T_OR "OR"
    T_AND "AND"
    T_NOT "NOT"
    T_EQ "EQ"
    T_EQF "EQF"
    T_SYM117 "'>'"
    T_GTE "GTE"
    T_GTEF "GTEF"
    T_GTF "GTF"
    T_SYM121 "'<'"
    T_LTE "LTE"
    T_LTEF "LTEF"
    T_LTF "LTF"
    T_NE "NE"
    T_NEC "NEC"
    T_NEF "NEF"
    T_STREQ "STREQ"
    T_STRGT "STRGT"
    T_STRGTE "STRGTE"
    T_STRLT "STRLT"
    T_STRLTE "STRLTE"
    T_STRNE "STRNE"
    T_STRNEC "STRNEC"
    T_DOTEQV "DOTEQV"
    T_DOTXOR "DOTXOR"
    T_DOTOR "DOTOR"
    T_DOTAND "DOTAND"
    T_DOTNOT "DOTNOT"
    T_DOTEQ "DOTEQ"
    T_DOTEQF "DOTEQF"
    T_DOTGT "DOTGT"
    T_DOTGTE "DOTGTE"
    T_DOTGTEF "DOTGTEF"
    T_DOTGTF "DOTGTF"
    T_DOTLT "DOTLT"
    T_DOTLTE "DOTLTE"
    T_DOTLTEF "DOTLTEF"
    T_DOTLTF "DOTLTF"
    T_DOTNE "DOTNE"
    T_DOTNEC "DOTNEC"
    T_DOTNEF "DOTNEF"
    T_DSTEQ "DSTEQ"
    T_DSTGT "DSTGT"
    T_DSTGTE "DSTGTE"
    T_DSTLT "DSTLT"
    T_DSTLTE "DSTLTE"
    T_DSTNE "DSTNE"
    T_DSTNEC "DSTNEC"
    T_SPDOTEQF "SPDOTEQF"
    T_SPDOTGTEF "SPDOTGTEF"
    T_SPDOTGTF "SPDOTGTF"
    T_SPDOTLTEF "SPDOTLTEF"
    T_SPDOTLTF "SPDOTLTF"
    T_SPDOTNEF "SPDOTNEF"
    T_SCALVCAT "SCALVCAT"
    T_SYM167 "'|'"
    T_VCATSTRARRAY "VCATSTRARRAY"
    T_SYM169 "'~'"
    T_HCATSTRARRAY "HCATSTRARRAY"
    T_SYM171 "'-'"
    T_SYM172 "'+'"
    T_STRADD "STRADD"
    T_SYM174 "'%'"
    T_SYM175 "'/'"
    T_DOTDIV "DOTDIV"
    T_DOTMULT "DOTMULT"
    T_HDP "HDP"
    T_KP "KP"
    T_SYM180 "'*'"
    T_DOTPOWER "DOTPOWER"
    T_SYM182 "'^'"
    T_SYM183 "'!'"
    T_SYM184 "'\\''"
    T_DTRANSPOSE "DTRANSPOSE"
    T_DECQASSIGN "DECQASSIGN"
    T_DECCASSIGN "DECCASSIGN"
    T_FAKEPPDEFINECS "fakeppDEFINECS"
    T_FAKEPPDEFINECI "fakeppDEFINECI"
    T_FAKEPPUNDEF "fakeppUNDEF"
    T_FAKEPPIFDLLCALL "fakeppIFDLLCALL"
    T_FAKEPPIF "fakeppIF"
    T_FAKEPPELSE "fakeppELSE"
    T_FAKEPPENDIF "fakeppENDIF"
    T_FAKEPPINCLUDE "fakeppINCLUDE"
    T_FAKEPPIFDEF "fakeppIFDEF"
    T_FAKEPPIFNDEF "fakeppIFNDEF"
    T_FAKEPPIFCPLX "fakeppIFCPLX"
    T_FAKEPPIFREAL "fakeppIFREAL"
    T_FAKEPPIFOS2WIN "fakeppIFOS2WIN"
    T_FAKEPPIFUNIX "fakeppIFUNIX"
    T_FAKEPPIFMAC "fakeppIFMAC"
    T_FAKEPPIFDOS "fakeppIFDOS"
    T_FAKEPPIFMINKERNELVERSION "fakeppIFMINKERNELVERSION"
    T_FAKEPPEOPP "fakeppEOPP"
    T_SYM206 "' '"
    T_SYM207 "'$'"
    T_SYM208 "'{'"
    T_SYM209 "'}'"
    T_SYM210 "'['"
    T_SYM211 "']'"
    T_SYM212 "'('"
    T_SYM213 "')'"
    T_SYM214 "','"
    T_SYM215 "'.'"
    T_SYM216 "';'"
    T_SYM217 "';;'"
    T_SYM218 "'->'"
    T_BUILT_IN_FUNCTION "built-in function"
    T_IDENTIFIER "identifier"
    T_NUMBER "number"
    T_STRING "string"
    T_FAKEPPDEFCIDEF "fakeppDEFCIDEF"
    T_FAKEPPDEFCSDEF "fakeppDEFCSDEF"
    T_FAKEPPDEFTXT "fakeppDEFTXT"
    T_STRING_LITERAL "string literal"
    T_FAKEPPINCFILE "fakeppINCFILE"
    T_INTEGER "integer"
    T_FAKEPPKRNLVER "fakeppKRNLVER"
    T_STRING_LDR "string (ldr)"
    T_LABEL "label"
    T_KEYWORD "keyword"
    T_PROCEDURE_NAME "procedure name"
    T_FILE_LITERAL "file literal"
    T_FN_NAME "fn name"
    T_STRUCT_TYPE "struct type"
    T_THREADFOR_VARIABLE "threadfor variable"
    T_INDEX_SEPARATOR "index separator"
    T_UNKNOWN_SYMBOL "unknown symbol"
    T_MATRIX_VARIABLE "matrix variable"
    T_STRUCT_VARIABLE "struct variable"
    T_STRUCT_POINTER "struct pointer"
    T_ARRAY_VARIABLE "array variable"
    T_SPARSE_VARIABLE "sparse variable"
    T_STRING_VARIABLE "string variable"
    T_STRUCT_MEMBER "struct member"
    T_XPRIMEY "XPRIMEY"
    T_UMINUS "UMINUS"
;

%right T_SYM108
%left T_EQV
%left T_XOR
%left T_OR
%left T_AND T_NOT
%left T_EQ T_EQF T_SYM117 T_GTE T_GTEF T_GTF T_SYM121 T_LTE T_LTEF T_LTF T_NE T_NEC T_NEF T_STREQ T_STRGT T_STRGTE T_STRLT T_STRLTE T_STRNE T_STRNEC
%left T_DOTEQV
%left T_DOTXOR
%left T_DOTOR
%left T_DOTAND T_DOTNOT
%left T_DOTEQ T_DOTEQF T_DOTGT T_DOTGTE T_DOTGTEF T_DOTGTF T_DOTLT T_DOTLTE T_DOTLTEF T_DOTLTF T_DOTNE T_DOTNEC T_DOTNEF T_DSTEQ T_DSTGT T_DSTGTE T_DSTLT T_DSTLTE T_DSTNE T_DSTNEC T_SPDOTEQF T_SPDOTGTEF T_SPDOTGTF T_SPDOTLTEF T_SPDOTLTF T_SPDOTNEF
%left T_SCALVCAT T_SYM167 T_VCATSTRARRAY
%left T_SYM169 T_HCATSTRARRAY
%left T_SYM171 T_SYM172 T_STRADD
%left T_SYM174
%left T_SYM180 T_SYM175 T_DOTDIV T_DOTMULT T_HDP T_KP T_XPRIMEY T_UMINUS
%right T_SYM182 T_DOTPOWER
%left T_SYM183 T_SYM184 T_DTRANSPOSE

%%

program
    : %empty
    | T_NEW T_SYM216
    | program mainokaystmt
    ;

structdecstmt
    : T_STRUCT T_STRUCT_TYPE T_IDENTIFIER
    | T_STRUCT T_STRUCT_TYPE T_SYM180 T_IDENTIFIER
    | structdecstmt T_SYM214 T_IDENTIFIER
    | structdecstmt T_SYM214 T_SYM180 T_IDENTIFIER
    ;

structmembertype
    : T_MATRIXLET
    | T_SPARSEMATLET T_MATRIXLET
    | T_STRINGLET
    | T_STRUCT T_STRUCT_TYPE
    | T_SCALAR_MEMBER
    | T_ARRAY_MEMBER
    | T_STRINGLET T_ARRAY_MEMBER
    ;

structmembername
    : T_IDENTIFIER
    | T_BUILT_IN_FUNCTION
    | T_OUTPUT
    ;

structmemberdec
    : structmembertype structmembername T_SYM216
    ;

structdefchunk
    : T_STRUCT T_STRUCT_TYPE T_SYM208 structmemberdec
    | structdefchunk structmemberdec
    ;

structdefblock
    : structdefchunk T_SYM209 T_SYM216
    ;

mainonlystmt
    : structdefblock
    | procblock
    | keywordblock
    ;

mainokaystmt
    : mainonlystmt
    | anywhereanything
    ;

lrhs_varlist
    : var { tf_assigned_var(ctx, $1); }
    | lrhs_varlist T_SYM214 var { tf_assigned_var(ctx, $3); }
    ;

poplist
    : var { tf_assigned_var(ctx, $1); }
    | poplist T_SYM214 var { tf_assigned_var(ctx, $3); }
    ;

proclocalstmt
    : T_LOCAL var
    | T_LOCAL T_IDENTIFIER T_SYM108 T_CALLPROC
    | proclocalstmt T_SYM214 var
    | proclocalstmt T_SYM214 T_IDENTIFIER T_SYM108 T_CALLPROC
    ;

procifstmt
    : ifstmt proconlystmt
    | procifstmt T_ELSEIF expression T_SYM216
    | procifstmt procokaystmt
    ;

procelsestmt
    : elsestmt proconlystmt
    | procelsestmt procokaystmt
    ;

procifblock
    : ifstmt procelsestmt endifstmt
    | procifstmt elsestmt endifstmt
    | procifstmt procelsestmt endifstmt
    | procifstmt endifstmt
    ;

pexprlist
    : T_SYM212 exprlist T_SYM213
    | T_SYM212 pexprlist T_SYM213
    ;

procloopifstmt
    : ifstmt procloopifblock
    | procifstmt looponlystmt
    | loopifstmt proconlystmt
    | procloopifstmt procloopokaystmt
    ;

procloopelsestmt
    : elsestmt procloopifblock
    | procelsestmt looponlystmt
    | loopelsestmt proconlystmt
    | procloopelsestmt procloopokaystmt
    ;

procloopifblock
    : ifstmt procloopelsestmt endifstmt
    | loopifstmt procelsestmt endifstmt
    | loopifstmt procloopelsestmt endifstmt
    | procifstmt loopelsestmt endifstmt
    | procifstmt procloopelsestmt endifstmt
    | procloopifstmt elsestmt endifstmt
    | procloopifstmt loopelsestmt endifstmt
    | procloopifstmt procelsestmt endifstmt
    | procloopifstmt procloopelsestmt endifstmt
    | procloopifstmt endifstmt
    ;

procloopokaystmt
    : procloopifblock
    | proconlystmt
    | looponlystmt
    | anywhereanything
    ;

procdostmt
    : dostmt proconlystmt
    | dostmt procloopifblock
    | procdostmt procloopokaystmt
    ;

procdoblock
    : procdostmt T_ENDO T_SYM216
    ;

procforstmt
    : forstmt proconlystmt
    | forstmt procloopifblock
    | procforstmt procloopokaystmt
    ;

procforblock
    : procforstmt T_ITEREND T_SYM216 { loop_leave(ctx); }
    ;

proconlystmt
    : T_PROCRET T_SYM212 expression T_SYM213 T_SYM216
    | T_PROCRET pexprlist T_SYM216
    | T_PROCRET T_SYM212 T_SYM213 T_SYM216
    | T_PROCRET T_SYM216
    | proclocalstmt T_SYM216
    | procifblock
    | procforblock
    | procdoblock
    ;

procokaystmt
    : proconlystmt
    | anywhereanything
    ;

fakeinteger
    : T_NUMBER
    ;

procnrets
    : %empty
    | T_INTEGER T_SYM109
    | T_SYM212 T_INTEGER T_SYM213 T_SYM109
    | T_SYM212 procrettypelist T_SYM213 T_SYM109
    ;

procrettype
    : T_STRUCT T_STRUCT_TYPE
    | T_MATRIXLET
    ;

procrettypelist
    : procrettype
    | procrettypelist T_SYM214 procrettype
    ;

procprm
    : T_IDENTIFIER
    | T_IDENTIFIER T_SYM109 kwdefaultval
    | addressof
    | T_STRUCT T_STRUCT_TYPE T_IDENTIFIER
    | T_STRUCT T_STRUCT_TYPE T_SYM180 T_IDENTIFIER
    ;

kwdefaultval
    : primary_expression
    | T_SYM171 primary_expression
    | letrhs
    ;

procprmlist
    : %empty
    | procprm
    | procprmlist T_SYM214 procprm
    ;

fnargdefs
    : %empty
    | T_SYM212 procprmlist T_SYM213
    ;

fnstmt
    : T_CALLUDF T_FN_NAME fnargdefs T_SYM109 expression T_SYM216
    ;

procstmt
    : T_CALLPROC procnrets T_PROCEDURE_NAME T_SYM216
    | T_CALLPROC procnrets T_PROCEDURE_NAME T_SYM212 procprmlist T_SYM213 T_SYM216
    | procstmt procokaystmt
    ;

procblock
    : procstmt T_ENDP T_SYM216
    ;

keywordstmt
    : T_CALLKEY T_KEYWORD T_SYM212 T_IDENTIFIER T_SYM213 T_SYM216
    | keywordstmt procokaystmt
    ;

keywordblock
    : keywordstmt T_ENDP T_SYM216
    ;

ifstmt
    : T_IF expression T_SYM216
    | ifstmt T_ELSEIF expression T_SYM216
    | ifstmt anywhereanything
    ;

loopifstmt
    : ifstmt looponlystmt
    | loopifstmt T_ELSEIF expression T_SYM216
    | loopifstmt loopokaystmt
    ;

loopifblock
    : ifstmt loopelsestmt endifstmt
    | loopifstmt elsestmt endifstmt
    | loopifstmt loopelsestmt endifstmt
    | loopifstmt endifstmt
    ;

elsestmt
    : T_ELSE T_SYM216
    | elsestmt anywhereanything
    ;

loopelsestmt
    : elsestmt looponlystmt
    | loopelsestmt loopokaystmt
    ;

endifstmt
    : T_ENDIF T_SYM216
    ;

ifblock
    : ifstmt endifstmt
    | ifstmt elsestmt endifstmt
    ;

formatflags
    : %empty
    | formatflags T_STRING_LITERAL
    ;

formatstmt
    : T_FORMAT formatflags T_STRING_LITERAL
    | T_FORMAT formatflags expression T_SYM214 expression
    ;

fakedefineci
    : T_FAKEPPDEFINECI T_FAKEPPDEFCIDEF T_FAKEPPEOPP
    | T_FAKEPPDEFINECI T_FAKEPPDEFCIDEF T_FAKEPPDEFTXT T_FAKEPPEOPP
    ;

fakedefinecs
    : T_FAKEPPDEFINECS T_FAKEPPDEFCSDEF T_FAKEPPEOPP
    | T_FAKEPPDEFINECS T_FAKEPPDEFCSDEF T_FAKEPPDEFTXT T_FAKEPPEOPP
    ;

fakeundef
    : T_FAKEPPUNDEF T_IDENTIFIER T_FAKEPPEOPP
    ;

fakeinclude
    : T_FAKEPPINCLUDE T_FAKEPPINCFILE T_FAKEPPEOPP
    ;

fakeifminkrnlver
    : T_FAKEPPIFMINKERNELVERSION T_SYM212 T_FAKEPPKRNLVER T_SYM213 T_FAKEPPEOPP
    ;

loadvarcmd
    : T_LOAD
    | T_LOADM
    | T_LOADS
    | T_LOADARRAY
    ;

loadpfkcmd
    : T_LOADP
    | T_LOADF
    | T_LOADK
    ;

loadpath
    : %empty
    | T_STRING_LITERAL T_SYM109 filename
    ;

loadindexlist
    : expression
    | loadindexlist T_SYM214 expression
    ;

varloadbracks
    : var
    | var T_SYM210 T_SYM211
    | var T_SYM210 loadindexlist T_SYM211
    ;

loadvar
    : var { tf_assigned_var(ctx, $1); }
    | varloadbracks T_SYM109 filename { tf_assigned_var(ctx, $1); }
    ;

loadpfk
    : T_IDENTIFIER { tf_assigned_var(ctx, $1); }
    | T_IDENTIFIER T_SYM109 filename { tf_assigned_var(ctx, $1); }
    ;

loadstmt
    : loadvarcmd T_STRING_LITERAL T_SYM109 filename
    | loadvarstmt
    | loadpfkcmd T_STRING_LITERAL T_SYM109 filename
    | loadpfkstmt
    ;

loadvarstmt
    : loadvarcmd loadpath loadvar
    | loadvarstmt T_SYM214 loadvar
    ;

loadpfkstmt
    : loadpfkcmd loadpath loadpfk
    | loadpfkstmt T_SYM214 loadpfk
    ;

savepath
    : T_STRING_LITERAL T_SYM109 T_FILE_LITERAL
    | T_STRING_LITERAL T_SYM109 T_SYM182 weakvar
    | T_STRING_LITERAL T_SYM109 qstring
    ;

saveflags
    : %empty
    | T_STRING_LITERAL
    | savepath
    | T_STRING_LITERAL savepath
    ;

savevar
    : var
    | T_FILE_LITERAL T_SYM109 var
    | qstring T_SYM109 var
    | T_SYM182 weakvar T_SYM109 var
    ;

savestmt
    : T_SAVE saveflags savevar
    | savestmt T_SYM214 savevar
    ;

returnstmt
    : T_RETP pargs
    ;

fakeifdef
    : T_FAKEPPIFDEF T_IDENTIFIER T_FAKEPPEOPP
    ;

fakeifndef
    : T_FAKEPPIFNDEF T_IDENTIFIER T_FAKEPPEOPP
    ;

fakelibrarylist
    : fakefilename
    | fakelibrarylist T_SYM214 fakefilename
    ;

librarylist
    : T_FILE_LITERAL
    | qstring
    | librarylist T_SYM214 T_FILE_LITERAL
    | librarylist T_SYM214 qstring
    ;

librarystmt
    : T_LIBRARY
    | T_LIBRARY librarylist
    ;

dlibrarystmt
    : T_DLIBRARY
    | T_DLIBRARY T_STRING_LITERAL
    | T_DLIBRARY fakelibrarylist
    | T_DLIBRARY T_STRING_LITERAL fakelibrarylist
    ;

loopnextindexstmt
    : T_LOOPNEXTINDEX gotolabel T_SYM214 expression T_SYM214 expression
    | T_LOOPNEXTINDEX gotolabel T_SYM214 expression T_SYM214 expression T_SYM214 expression
    ;

threadsetstmt
    : T_THREADSTAT anywherestmt
    ;

threadbegendchunk
    : T_THREADBEGIN T_SYM216
    | threadbegendchunk anywhereanything
    ;

threadbegendblock
    : threadbegendchunk T_THREADEND T_SYM216
    ;

threadsetchip
    : threadsetstmt
    | threadbegendblock
    ;

threadsetchunk
    : threadsetchip
    | threadsetchunk threadsetchip
    ;

threadsetblock
    : threadsetchunk T_THREADJOIN T_SYM216
    ;

auxfilekw
    : T_COMLOG
    | T_OUTPUT
    ;

filename
    : T_FILE_LITERAL
    | qstring
    | T_SYM182 T_IDENTIFIER
    ;

auxfilekwsetfile
    : T_STRING_LITERAL T_SYM109 filename
    ;

auxfilekwstmt
    : auxfilekw
    | auxfilekw T_STRING_LITERAL
    | auxfilekw auxfilekwsetfile
    | auxfilekw auxfilekwsetfile T_STRING_LITERAL
    ;

compilestmt
    : T_COMPILE filename
    | T_COMPILE filename filename
    ;

libfiles
    : T_LIB filename
    | T_LIB filename filename
    ;

libstmt
    : libfiles
    | libstmt T_STRING_LITERAL
    ;

declaretype
    : %empty
    | T_STRINGLET
    | T_MATRIXLET
    | T_SPARSEMATLET T_MATRIXLET
    | T_ARRAY_MEMBER
    ;

decasnoper
    : T_SYM109
    | T_DECQASSIGN
    | T_DECCASSIGN
    | T_NEC
    ;

declareassign
    : %empty
    | decasnoper letvalplainlist
    | decasnoper letrhs
    ;

decident
    : T_IDENTIFIER
    | T_IDENTIFIER T_SYM210 intlist T_SYM211
    ;

declarelist
    : T_DECLARE declaretype decident
    | declarelist decident
    | declarelist T_SYM214 decident
    ;

declarestmt
    : declarelist declareassign T_SYM216
    | T_DECLARE structdecstmt T_SYM216
    ;

deletestmt
    : T_GDELETE T_STRING_LITERAL
    | deletestmt T_STRING_LITERAL
    | deletestmt T_SYM214 T_STRING_LITERAL
    ;

showflags
    : %empty
    | T_STRING_LITERAL
    ;

showstmt
    : T_SHOW showflags
    | T_SHOW showflags T_IDENTIFIER
    | T_SHOW showflags T_IDENTIFIER T_SYM180
    ;

ukwcallstmt
    : T_KEYWORD
    | T_KEYWORD T_SYM182 T_IDENTIFIER
    | T_KEYWORD T_STRING_LITERAL
    ;

doslin
    : %empty
    | T_SYM182 T_IDENTIFIER
    | T_STRING_LITERAL
    ;

dosstmt
    : T_DOS doslin
    ;

edeq
    : %empty
    | T_SYM109
    ;

edstmt
    : T_EDEX edeq doslin
    ;

callexehead
    : T_CALLEXE T_IDENTIFIER T_SYM212 T_IDENTIFIER
    | callexehead T_SYM214 T_IDENTIFIER
    ;

callexestmt
    : T_CALLEXE T_IDENTIFIER
    | callexehead T_SYM213
    ;

anywhereanything
    : threadsetblock
    | ifblock
    | forblock
    | doblock
    | fnstmt
    | anywherestmt
    ;

fakescreenstmt
    : T_SCREEN T_IDENTIFIER
    ;

stopstmt
    : T_STOP
    | stopstmt T_STRING_LITERAL
    ;

anywherestmt
    : fakescreenstmt T_SYM216
    | T_PRINTDOS expression T_SYM216
    | callexestmt T_SYM216
    | T_LOADEXE T_IDENTIFIER T_SYM109 fakefilename T_SYM216
    | T_CLOSE T_SYM216
    | T_CLOSE lhs_weakvarlist T_SYM216
    | dosstmt T_SYM216
    | edstmt T_SYM216
    | showstmt T_SYM216
    | T_DEBUG T_FILE_LITERAL T_SYM216
    | T_DEBUG qstring T_SYM216
    | T_EDIT T_FILE_LITERAL T_SYM216
    | T_EDIT qstring T_SYM216
    | declarestmt
    | deletestmt T_SYM216
    | T_RUN filename T_SYM216
    | T_RUN T_STRING_LITERAL filename T_SYM216
    | auxfilekwstmt T_SYM216
    | compilestmt T_SYM216
    | libstmt T_SYM216
    | T_CLS T_SYM216
    | stopstmt T_SYM216
    | T_OTWIDTH expression T_SYM216
    | loopnextindexstmt T_SYM216
    | T_SETARRAY T_IDENTIFIER T_SYM214 expression T_SYM214 expression T_SYM216
    | structdecstmt T_SYM216
    | librarystmt T_SYM216
    | dlibrarystmt T_SYM216
    | returnstmt T_SYM216
    | loadstmt T_SYM216
    | T_LOCATE expression T_SYM214 expression T_SYM216
    | T_SAVE savepath T_SYM216
    | T_SAVE T_STRING_LITERAL savepath T_SYM216
    | savestmt T_SYM216
    | fakeifdef
    | fakeifndef
    | fakeifminkrnlver
    | fakeinclude
    | T_FAKEPPIF T_FAKEPPEOPP
    | T_FAKEPPIFCPLX T_FAKEPPEOPP
    | T_FAKEPPIFREAL T_FAKEPPEOPP
    | T_FAKEPPIFOS2WIN T_FAKEPPEOPP
    | T_FAKEPPIFUNIX T_FAKEPPEOPP
    | T_FAKEPPIFMAC T_FAKEPPEOPP
    | T_FAKEPPIFDOS T_FAKEPPEOPP
    | T_FAKEPPELSE T_FAKEPPEOPP
    | T_FAKEPPENDIF T_FAKEPPEOPP
    | T_FAKEPPIFDLLCALL T_FAKEPPEOPP
    | fakedefineci
    | fakedefinecs
    | fakeundef
    | formatstmt T_SYM216
    | T_LABEL T_SYM108
    | printstmt printeos
    | anywherekeywordstmt T_SYM216
    | assignstmt T_SYM216
    | T_SYM216
    | error T_SYM216 { yyerrok; }
    ;

looponlystmt
    : loopifblock
    | T_BREAK T_SYM216
    | T_CONTINUE T_SYM216
    ;

loopokaystmt
    : looponlystmt
    | anywhereanything
    ;

dotype
    : T_WHILE
    | T_UNTIL
    ;

dostmt
    : T_DO dotype expression T_SYM216
    | dostmt loopokaystmt
    ;

doblock
    : dostmt T_ENDO T_SYM216
    ;

forblock
    : forstmt T_ITEREND T_SYM216 { loop_leave(ctx); }
    ;

forstmt
    : T_ITER T_SYM212 expression T_SYM214 expression T_SYM214 expression T_SYM213 T_SYM216 { loop_enter(ctx); }
    | T_ITER var T_SYM212 expression T_SYM214 expression T_SYM214 expression T_SYM213 T_SYM216 { loop_enter(ctx); }
    | forstmt loopokaystmt
    ;

printeos
    : T_SYM216
    | T_SYM217
    | printsep T_SYM216
    | printsep T_SYM217
    ;

qstringsep
    : %empty
    | printsep
    ;

qstringldr
    : T_STRING_LDR qstringsep
    | qstringldr T_STRING_LDR qstringsep
    ;

qstring
    : T_STRING
    | qstringldr T_STRING
    ;

printexpr
    : expression
    | T_SYM207 expression
    | T_STRING_LITERAL
    ;

printsep
    : T_SYM206
    | printsep T_SYM206
    ;

printstmt
    : T_PRINT
    | printstmt printsep printexpr
    ;

callstmt
    : T_CALL expression
    | T_CALL exprlist
    | T_CALL pexprlist
    ;

externalvartype
    : T_CALLPROC
    | T_MATRIXLET
    | T_STRINGLET
    ;

externalstmt
    : T_EXTERNAL externalvartype T_IDENTIFIER
    | externalstmt T_SYM214 T_IDENTIFIER
    ;

gotolabel
    : T_IDENTIFIER
    | T_LABEL
    ;

pargs
    : %empty
    | T_SYM212 expression T_SYM213
    | pexprlist
    ;

msymstmt
    : T_MISSTRNG qstring
    | T_MISSTRNG T_STRING_LITERAL
    | T_MISSTRNG T_SYM182 weakvar
    ;

fakefilename
    : T_IDENTIFIER
    | T_IDENTIFIER T_SYM215 T_IDENTIFIER
    | T_OUTPUT T_SYM215 T_IDENTIFIER
    ;

fakeopenmode
    : %empty
    | T_STRING_LITERAL
    | T_STRING_LITERAL expression
    | T_STRING_LITERAL T_STRING_LITERAL
    | T_STRING_LITERAL T_STRING_LITERAL T_STRING_LITERAL
    | T_STRING_LITERAL T_STRING_LITERAL T_STRING_LITERAL expression
    ;

openfilename
    : T_FILE_LITERAL
    | qstring
    | T_SYM182 weakvar
    ;

openstmt
    : T_OPEN weakvar T_SYM109 openfilename fakeopenmode { tf_assigned_var(ctx, $2); }
    ;

createflags
    : %empty
    | createflags T_STRING_LITERAL
    ;

createargs
    : filename
    | T_STRING_LITERAL T_SYM214 expression T_SYM214 expression
    | T_STRING_LITERAL T_SYM214 expression T_SYM214 expression T_SYM214 expression
    | T_SYM182 T_IDENTIFIER T_SYM214 expression T_SYM214 expression
    | T_SYM182 T_IDENTIFIER T_SYM214 expression T_SYM214 expression T_SYM214 expression
    ;

createstmt
    : T_CREATE createflags weakvar T_SYM109 filename T_STRING_LITERAL createargs
    ;

t4loopvar
    : %empty
    | T_THREADFOR_VARIABLE
    ;

fakethreadforstmt
    : T_THREADFOR t4loopvar T_SYM212 expression T_SYM214 expression T_SYM214 expression T_SYM213 { threadfor_begin(ctx); }
    ;

fakethreadendforstmt
    : T_THREADENDFOR { threadfor_end(ctx); }
    ;

anywherekeywordstmt
    : ukwcallstmt
    | T_SAVEALL filename
    | T_USE filename
    | fakethreadforstmt
    | fakethreadendforstmt
    | T_CHKINTR
    | T_MASKON
    | T_MASKOFF
    | T_DLLCALL T_IDENTIFIER T_SYM212 lrhs_varlist T_SYM213
    | T_DLLCALL T_STRING_LITERAL T_IDENTIFIER T_SYM212 lrhs_varlist T_SYM213
    | T_GRAPH expression T_SYM214 expression
    | T_LINEQQ expression T_SYM214 expression
    | T_RECON expression
    | T_REMOD expression
    | T_REMULT expression
    | T_RESEED expression
    | T_VPSYM expression
    | createstmt
    | openstmt
    | T_POP poplist
    | msymstmt
    | T_NDPCLEX
    | T_TRAP expression
    | T_TRAP expression T_SYM214 expression
    | T_GOTO gotolabel pargs
    | T_GOSUB gotolabel pargs
    | T_USERERR expression
    | T_USERERRAT expression
    | T_EXPR expression
    | externalstmt
    | T_EXTERNAL structdecstmt
    | callstmt
    | letstmt
    | T_ENDIT
    | T_CLEAR lhs_weakvarlist
    | T_CLEARG lhs_weakvarlist
    ;

intlist
    : T_INTEGER
    | intlist T_SYM214 T_INTEGER
    ;

letident
    : T_IDENTIFIER { tf_assigned_var(ctx, $1); }
    | T_IDENTIFIER T_SYM210 intlist T_SYM211 { tf_assigned_var(ctx, $1); }
    ;

letstrval
    : qstring
    | T_STRING_LITERAL
    ;

fakenegletval
    : T_SYM171 T_NUMBER
    ;

letval
    : letstrval
    | T_NUMBER
    | fakenegletval
    | T_SYM215
    ;

letstrvallist
    : letstrval
    | letstrval letstrval
    | letstrval T_SYM214 letstrval
    | letstrvallist letstrval
    | letstrvallist T_SYM214 letstrval
    ;

letvallist
    : letval letval
    | letval T_SYM214 letval
    | letvallist letval
    | letvallist T_SYM214 letval
    ;

letstrvalplainlist
    : letstrval
    | letstrvalplainlist letstrval
    ;

letvalplainlist
    : letval
    | letvalplainlist letval
    ;

letmathead
    : T_LET letident
    | T_LET T_MATRIXLET letident
    ;

letarrayhead
    : T_LET T_ARRAY_MEMBER letident
    ;

letstringhead
    : T_LET T_STRINGLET letident
    | T_STRINGLET letident
    ;

sparseident
    : T_IDENTIFIER
    ;

letsparsemathead
    : T_LET T_SPARSEMATLET T_MATRIXLET sparseident
    | T_SPARSEMATLET T_MATRIXLET sparseident
    ;

letstmt
    : letmathead
    | letmathead T_SYM109 letvalplainlist
    | letmathead T_SYM109 letrhs
    | letstringhead
    | letstringhead T_SYM109 letstrvalplainlist
    | letstringhead T_SYM109 T_SYM208 letstrvallist T_SYM209
    | letsparsemathead
    | letarrayhead
    | letarrayhead T_SYM109 letvalplainlist
    | letarrayhead T_SYM109 letrhs
    ;

letrhs
    : T_SYM208 T_SYM209
    | T_SYM208 letval T_SYM209
    | T_SYM208 letvallist T_SYM209
    ;

rhs
    : expression
    ;

assignstmt
    : structderef T_SYM109 rhs { tf_assigned_ref(ctx, $1, $2 - 1); }
    | weakvar T_SYM109 rhs { tf_assigned_var(ctx, $1); }
    | strictvar T_SYM109 expression { tf_assigned_var(ctx, $1); }
    | varindexed T_SYM109 expression { tf_assigned_ref(ctx, $1, $2 - 1); }
    | T_SYM208 var T_SYM209 T_SYM109 expression { tf_assigned_var(ctx, $2); }
    | T_SYM208 varplus T_SYM209 T_SYM109 expression { tf_assigned_ref(ctx, $2, $3 - 1); }
    | lhslist T_SYM109 expression
    ;

lhslisthead
    : T_SYM208 var T_SYM214 { tf_assigned_var(ctx, $2); }
    | T_SYM208 varplus T_SYM214 { tf_assigned_ref(ctx, $2, $3 - 1); }
    | lhslisthead var T_SYM214 { tf_assigned_var(ctx, $2); }
    | lhslisthead varplus T_SYM214 { tf_assigned_ref(ctx, $2, $3 - 1); }
    ;

lhslist
    : lhslisthead var T_SYM209 { tf_assigned_var(ctx, $2); }
    | lhslisthead varplus T_SYM209 { tf_assigned_ref(ctx, $2, $3 - 1); }
    ;

varplus
    : structderef
    | varindexed
    ;

kwarg
    : T_IDENTIFIER T_SYM109 expression
    ;

callarg
    : expression
    | kwarg
    ;

exprlist
    : callarg T_SYM214 callarg
    | exprlist T_SYM214 callarg
    ;

weakvar
    : T_IDENTIFIER
    | T_MATRIX_VARIABLE
    | T_STRING_VARIABLE
    | T_ARRAY_VARIABLE
    | T_STRUCT_POINTER
    ;

lhs_weakvarlist
    : weakvar { tf_assigned_var(ctx, $1); }
    | lhs_weakvarlist T_SYM214 weakvar { tf_assigned_var(ctx, $3); }
    ;

strictvar
    : T_SPARSE_VARIABLE
    | T_STRUCT_VARIABLE
    ;

var
    : weakvar
    | strictvar
    ;

indisep
    : T_INDEX_SEPARATOR
    | indisep T_INDEX_SEPARATOR
    ;

indices
    : expression indisep
    | expression indisep T_SYM108 indisep expression indisep
    | expression indisep T_SYM108 indisep expression indisep T_SYM108 indisep expression indisep
    ;

dimindices
    : indices
    | dimindices indices
    ;

indie
    : T_SYM215 indisep
    | dimindices
    ;

varindexedhead
    : var T_SYM210 indisep indie
    | varindexedhead T_SYM214 indisep indie
    ;

varindexed
    : varindexedhead T_SYM211
    ;

structmemberref
    : var
    | varindexed
    ;

structderef
    : var T_SYM218 structmemberref
    | varindexed T_SYM218 structmemberref
    | var T_SYM215 structmemberref
    | varindexed T_SYM215 structmemberref
    | structderef T_SYM215 structmemberref
    ;

primary_expression
    : addressof
    | var { tf_read_var(ctx, $1); }
    | varplus { tf_read_ref(ctx, $1, ctx->last_read - 1); }
    | T_THREADFOR_VARIABLE
    | T_PROCEDURE_NAME
    | T_FN_NAME
    | T_NUMBER
    | qstring
    | T_SYM212 expression T_SYM213
    ;

userprocfn
    : T_IDENTIFIER
    | T_PROCEDURE_NAME
    | T_FN_NAME
    ;

addressof
    : T_SYM107 T_IDENTIFIER
    ;

expression
    : primary_expression
    | letrhs
    | userprocfn T_SYM212 T_SYM213
    | userprocfn T_SYM212 callarg T_SYM213
    | userprocfn T_SYM212 exprlist T_SYM213
    | T_BUILT_IN_FUNCTION T_SYM212 T_SYM207 fakeinteger T_SYM213
    | T_BUILT_IN_FUNCTION
    | T_BUILT_IN_FUNCTION T_SYM212 T_SYM213
    | T_BUILT_IN_FUNCTION T_SYM212 callarg T_SYM213
    | T_BUILT_IN_FUNCTION T_SYM212 exprlist T_SYM213
    | expression T_EQV expression
    | expression T_XOR expression
    | expression T_OR expression
    | expression T_AND expression
    | T_NOT expression
    | expression T_EQ expression
    | expression T_EQF expression
    | expression T_SYM117 expression
    | expression T_GTE expression
    | expression T_GTEF expression
    | expression T_GTF expression
    | expression T_SYM121 expression
    | expression T_LTE expression
    | expression T_LTEF expression
    | expression T_LTF expression
    | expression T_NE expression
    | expression T_NEC expression
    | expression T_NEF expression
    | expression T_STREQ expression
    | expression T_STRGT expression
    | expression T_STRGTE expression
    | expression T_STRLT expression
    | expression T_STRLTE expression
    | expression T_STRNE expression
    | expression T_STRNEC expression
    | expression T_DOTEQV expression
    | expression T_DOTXOR expression
    | expression T_DOTOR expression
    | expression T_DOTAND expression
    | T_DOTNOT expression
    | expression T_DOTEQ expression
    | expression T_DOTEQF expression
    | expression T_DOTGT expression
    | expression T_DOTGTE expression
    | expression T_DOTGTEF expression
    | expression T_DOTGTF expression
    | expression T_DOTLT expression
    | expression T_DOTLTE expression
    | expression T_DOTLTEF expression
    | expression T_DOTLTF expression
    | expression T_DOTNE expression
    | expression T_DOTNEC expression
    | expression T_DOTNEF expression
    | expression T_DSTEQ expression
    | expression T_DSTGT expression
    | expression T_DSTGTE expression
    | expression T_DSTLT expression
    | expression T_DSTLTE expression
    | expression T_DSTNE expression
    | expression T_DSTNEC expression
    | expression T_SPDOTEQF expression
    | expression T_SPDOTGTEF expression
    | expression T_SPDOTGTF expression
    | expression T_SPDOTLTEF expression
    | expression T_SPDOTLTF expression
    | expression T_SPDOTNEF expression
    | expression T_SCALVCAT expression
    | expression T_SYM167 expression
    | expression T_VCATSTRARRAY expression
    | expression T_SYM169 expression
    | expression T_HCATSTRARRAY expression
    | expression T_SYM171 expression
    | expression T_SYM172 expression
    | expression T_STRADD expression
    | expression T_SYM174 expression
    | expression T_SYM175 expression
    | expression T_DOTDIV expression
    | expression T_DOTMULT expression
    | expression T_HDP expression
    | expression T_KP expression
    | expression T_SYM180 expression
    | expression T_SYM184 expression %prec T_XPRIMEY
    | T_SYM171 expression %prec T_UMINUS
    | expression T_DOTPOWER expression
    | expression T_SYM182 expression
    | expression T_SYM183
    | expression T_SYM184
    | expression T_DTRANSPOSE
    | expression T_SYM108 expression
    ;

%%

namespace {

struct TextTerminal {
    const char* text;
    int terminal;
};
struct KindTerminal {
    uint64_t kind;
    int terminal;
};

const TextTerminal KEYWORD_TERMINALS[] = {
    {"break", T_BREAK},
    {"clear", T_CLEAR},
    {"clearg", T_CLEARG},
    {"cls", T_CLS},
    {"comlog", T_COMLOG},
    {"compile", T_COMPILE},
    {"continue", T_CONTINUE},
    {"create", T_CREATE},
    {"debug", T_DEBUG},
    {"declare", T_DECLARE},
    {"dlibrary", T_DLIBRARY},
    {"dllcall", T_DLLCALL},
    {"do", T_DO},
    {"edit", T_EDIT},
    {"else", T_ELSE},
    {"elseif", T_ELSEIF},
    {"endif", T_ENDIF},
    {"endo", T_ENDO},
    {"endp", T_ENDP},
    {"external", T_EXTERNAL},
    {"format", T_FORMAT},
    {"gosub", T_GOSUB},
    {"goto", T_GOTO},
    {"if", T_IF},
    {"let", T_LET},
    {"lib", T_LIB},
    {"library", T_LIBRARY},
    {"load", T_LOAD},
    {"local", T_LOCAL},
    {"locate", T_LOCATE},
    {"lprint", T_LPRINT},
    {"lshow", T_LSHOW},
    {"new", T_NEW},
    {"open", T_OPEN},
    {"output", T_OUTPUT},
    {"print", T_PRINT},
    {"run", T_RUN},
    {"save", T_SAVE},
    {"saveall", T_SAVEALL},
    {"screen", T_SCREEN},
    {"show", T_SHOW},
    {"stop", T_STOP},
    {"struct", T_STRUCT},
    {"system", T_SYSTEM},
    {"threadbegin", T_THREADBEGIN},
    {"threadend", T_THREADEND},
    {"threadfor", T_THREADFOR},
    {"threadjoin", T_THREADJOIN},
    {"threadstat", T_THREADSTAT},
    {"trap", T_TRAP},
    {"until", T_UNTIL},
    {"use", T_USE},
    {"while", T_WHILE},
    {"call", T_CALL},
    {"callexe", T_CALLEXE},
    {"keyword", T_CALLKEY},
    {"proc", T_CALLPROC},
    {"fn", T_CALLUDF},
    {"checkinterrupt", T_CHKINTR},
    {"closeall", T_CLOSE},
    {"dos", T_DOS},
    {"ed", T_EDEX},
    {"end", T_ENDIT},
    {"expr", T_EXPR},
    {"delete", T_GDELETE},
    {"graph", T_GRAPH},
    {"scroll", T_SCROLL},
    {"trace", T_GTRACE},
    {"msym", T_MISSTRNG},
    {"outwidth", T_OTWIDTH},
    {"plotsym", T_VPSYM},
    {"array", T_ARRAY_MEMBER},
    {"for", T_ITER},
    {"endfor", T_ITEREND},
    {"line", T_LINEQQ},
    {"loadarray", T_LOADARRAY},
    {"loadexe", T_LOADEXE},
    {"loadf", T_LOADF},
    {"loadk", T_LOADK},
    {"loadm", T_LOADM},
    {"loadp", T_LOADP},
    {"loads", T_LOADS},
    {"loopnextindex", T_LOOPNEXTINDEX},
    {"lpwidth", T_LPWIDTH},
    {"enable", T_MASKOFF},
    {"disable", T_MASKON},
    {"matrix", T_MATRIXLET},
    {"ndpclex", T_NDPCLEX},
    {"plot", T_VPLOT},
    {"winprint", T_WINPRINT},
    {"pop", T_POP},
    {"prcsn", T_PRECSET},
    {"?", T_PRINT},
    {"printdos", T_PRINTDOS},
    {"retp", T_PROCRET},
    {"push", T_PUSH},
    {"rndcon", T_RECON},
    {"rndmod", T_REMOD},
    {"rndmult", T_REMULT},
    {"rndseed", T_RESEED},
    {"return", T_RETP},
    {"setarray", T_SETARRAY},
    {"sparse", T_SPARSEMATLET},
    {"string", T_STRINGLET},
    {"threadendfor", T_THREADENDFOR},
    {"errorlog", T_USERERR},
    {"errorlogat", T_USERERRAT},
    {"scalar", T_SCALAR_MEMBER},
};
const TextTerminal OPERATOR_TERMINALS[] = {
    {"&", T_SYM107},
    {":", T_SYM108},
    {"=", T_SYM109},
    {"eqv", T_EQV},
    {"xor", T_XOR},
    {"or", T_OR},
    {"and", T_AND},
    {"not", T_NOT},
    {"==", T_EQ},
    {"eq", T_EQF},
    {">", T_SYM117},
    {">=", T_GTE},
    {"ge", T_GTEF},
    {"gt", T_GTF},
    {"<", T_SYM121},
    {"<=", T_LTE},
    {"le", T_LTEF},
    {"lt", T_LTF},
    {"/=", T_NE},
    {"!=", T_NEC},
    {"ne", T_NEF},
    {"$==", T_STREQ},
    {"$>", T_STRGT},
    {"$>=", T_STRGTE},
    {"$<", T_STRLT},
    {"$<=", T_STRLTE},
    {"$/=", T_STRNE},
    {"$!=", T_STRNEC},
    {".eqv", T_DOTEQV},
    {".xor", T_DOTXOR},
    {".or", T_DOTOR},
    {".and", T_DOTAND},
    {".not", T_DOTNOT},
    {".==", T_DOTEQ},
    {".eq", T_DOTEQF},
    {".>", T_DOTGT},
    {".>=", T_DOTGTE},
    {".ge", T_DOTGTEF},
    {".gt", T_DOTGTF},
    {".<", T_DOTLT},
    {".<=", T_DOTLTE},
    {".le", T_DOTLTEF},
    {".lt", T_DOTLTF},
    {"./=", T_DOTNE},
    {".!=", T_DOTNEC},
    {".ne", T_DOTNEF},
    {".$==", T_DSTEQ},
    {".$>", T_DSTGT},
    {".$>=", T_DSTGTE},
    {".$<", T_DSTLT},
    {".$<=", T_DSTLTE},
    {".$/=", T_DSTNE},
    {".$!=", T_DSTNEC},
    {".speq", T_SPDOTEQF},
    {".spge", T_SPDOTGTEF},
    {".spgt", T_SPDOTGTF},
    {".sple", T_SPDOTLTEF},
    {".splt", T_SPDOTLTF},
    {".spne", T_SPDOTNEF},
    {"||", T_SCALVCAT},
    {"|", T_SYM167},
    {"$|", T_VCATSTRARRAY},
    {"~", T_SYM169},
    {"$~", T_HCATSTRARRAY},
    {"-", T_SYM171},
    {"+", T_SYM172},
    {"$+", T_STRADD},
    {"%", T_SYM174},
    {"/", T_SYM175},
    {"./", T_DOTDIV},
    {".*", T_DOTMULT},
    {"*~", T_HDP},
    {".*.", T_KP},
    {"*", T_SYM180},
    {".^", T_DOTPOWER},
    {"^", T_SYM182},
    {"!", T_SYM183},
    {"'", T_SYM184},
    {".'", T_DTRANSPOSE},
    {"?=", T_DECQASSIGN},
    {":=", T_DECCASSIGN},
};
const TextTerminal PREPROC_TERMINALS[] = {
    {"#DEFINECS", T_FAKEPPDEFINECS},
    {"#DEFINE", T_FAKEPPDEFINECI},
    {"#UNDEF", T_FAKEPPUNDEF},
    {"#IFDLLCALL", T_FAKEPPIFDLLCALL},
    {"#IF", T_FAKEPPIF},
    {"#ELSE", T_FAKEPPELSE},
    {"#ENDIF", T_FAKEPPENDIF},
    {"#INCLUDE", T_FAKEPPINCLUDE},
    {"#IFDEF", T_FAKEPPIFDEF},
    {"#IFNDEF", T_FAKEPPIFNDEF},
    {"#IFCPLX", T_FAKEPPIFCPLX},
    {"#IFREAL", T_FAKEPPIFREAL},
    {"#IFOS2WIN", T_FAKEPPIFOS2WIN},
    {"#IFUNIX", T_FAKEPPIFUNIX},
    {"#IFMAC", T_FAKEPPIFMAC},
    {"#IFDOS", T_FAKEPPIFDOS},
    {"#IFMINKERNELVERSION", T_FAKEPPIFMINKERNELVERSION},
};
const TextTerminal PUNCT_TERMINALS[] = {
    {"EOPP", T_FAKEPPEOPP},
    {" ", T_SYM206},
    {"$", T_SYM207},
    {"{", T_SYM208},
    {"}", T_SYM209},
    {"[", T_SYM210},
    {"]", T_SYM211},
    {"(", T_SYM212},
    {")", T_SYM213},
    {",", T_SYM214},
    {":", T_SYM108},
    {".", T_SYM215},
    {";", T_SYM216},
    {";;", T_SYM217},
    {"->", T_SYM218},
};
const KindTerminal KIND_TERMINALS[] = {
    {1, T_BUILT_IN_FUNCTION},
    {5, T_IDENTIFIER},
    {12, T_IDENTIFIER},
    {13, T_IDENTIFIER},
    {16, T_IDENTIFIER},
    {17, T_IDENTIFIER},
    {18, T_IDENTIFIER},
    {40, T_IDENTIFIER},
    {6, T_NUMBER},
    {7, T_STRING},
    {9, T_FAKEPPDEFCIDEF},
    {10, T_FAKEPPDEFCSDEF},
    {11, T_FAKEPPDEFTXT},
    {14, T_STRING_LITERAL},
    {19, T_FAKEPPINCFILE},
    {20, T_INTEGER},
    {21, T_FAKEPPKRNLVER},
    {23, T_STRING_LDR},
    {24, T_LABEL},
    {26, T_PRINT},
    {27, T_SYM206},
    {29, T_KEYWORD},
    {30, T_PROCEDURE_NAME},
    {31, T_FILE_LITERAL},
    {32, T_FN_NAME},
    {39, T_STRUCT_TYPE},
    {41, T_THREADFOR_VARIABLE},
    {43, T_INDEX_SEPARATOR},
};

template <size_t N>
int find_terminal(const TextTerminal (&table)[N], const char* text, bool exact) {
    for (const TextTerminal& t : table)
        if (exact ? !strcmp(t.text, text) : !strcasecmp(t.text, text)) return t.terminal;
    return T_UNKNOWN_SYMBOL;
}

int terminal_of(const TokenEntry& t) {
    switch (t.kind) {
    case TK_KEYWORD: return find_terminal(KEYWORD_TERMINALS, t.text, false);
    case TK_OPERATOR: return find_terminal(OPERATOR_TERMINALS, t.text, false);
    case TK_PREPROC: return find_terminal(PREPROC_TERMINALS, t.text, false);
    case TK_PUNCT: return find_terminal(PUNCT_TERMINALS, t.text, true);
    default:
        for (const KindTerminal& k : KIND_TERMINALS)
            if (k.kind == t.kind) return k.terminal;
        return T_UNKNOWN_SYMBOL;
    }
}

}  // namespace

int next_parser_token(int* value, ParseContext* ctx) {
    const ScanResult* r = ctx->result;
    int32_t i = ctx->next_token;
    for (; i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.kind == TK_COMMENT || t.kind == TK_CANCELLED) continue;
        if (t.kind == TK_KEYWORD && !strcasecmp(t.text, "dataloop")) {
            // A data-loop block has a grammar of its own; it is skipped whole.
            while (++i < r->token_count)
                if (r->tokens[i].kind == TK_KEYWORD && !strcasecmp(r->tokens[i].text, "endata")) break;
            continue;
        }
        *value = i;
        ctx->last_read = i;
        ctx->next_token = i + 1;
        return terminal_of(t);
    }
    ctx->next_token = r->token_count;
    *value = r->token_count;
    return ORVIK_YYEOF;
}

static int orvik_yylex(int* value, ParseContext* ctx) { return next_parser_token(value, ctx); }

static void orvik_yyerror(ParseContext* ctx, const char* message) { mark_syntax_error(ctx, message); }

static std::ptrdiff_t orvik_tnamerr(char* out, const char* name) {
    size_t n = strlen(name);
    if (n >= 2 && name[0] == '"' && name[n - 1] == '"') {
        name++;
        n -= 2;
    }
    if (out) {
        memcpy(out, name, n);
        out[n] = '\0';
    }
    return static_cast<std::ptrdiff_t>(n);
}

int parse_tokens(ScanResult* result, void* compile_state) {
    ParseContext ctx{};
    ctx.compile_state = compile_state;
    ctx.result = result;
    ctx.last_read = -1;
    try {
        return orvik_yyparse(&ctx);
    } catch (const std::bad_alloc&) {
        return 2;
    }
}
