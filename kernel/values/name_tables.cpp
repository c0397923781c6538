// The statement keyword table and the lookups over the name tables.
#include "name_tables.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "opcodes.h"

// Sorted by name ignoring case, for find_statement_keyword.
const NameCodeEntry StatementKeywordTable[] = {
    {"--", 2099},
    {"--", 2100},
    {"break", 1290},
    {"call", 1186},
    {"callexe", 1251},
    {"checkinterrupt", 1655},
    {"clear", 1160},
    {"clearg", 1374},
    {"closeall", 1268},
    {"cls", 1156},
    {"comlog", 1434},
    {"compile", 1410},
    {"continue", 1291},
    {"create", 1273},
    {"debug", 1460},
    {"declare", 1293},
    {"delete", 1376},
    {"disable", 1275},
    {"dlibrary", 1515},
    {"dllcall", 1514},
    {"do", 1165},
    {"dos", 1257},
    {"ed", 1256},
    {"edit", 1451},
    {"else", 1167},
    {"elseif", 1168},
    {"enable", 1276},
    {"end", 1258},
    {"endfor", 1545},
    {"endif", 1170},
    {"endo", 1171},
    {"endp", 1359},
    {"errorlog", 1294},
    {"errorlogat", 1728},
    {"expr", 1587},
    {"external", 1292},
    {"fn", 1173},
    {"for", 1544},
    {"format", 1260},
    {"gosub", 1179},
    {"goto", 1241},
    {"graph", 1369},
    {"if", 1181},
    {"keyword", 1429},
    {"let", 1140},
    {"lib", 1297},
    {"library", 1402},
    {"line", 1295},
    {"load", 1188},
    {"loadarray", 1634},
    {"loadexe", 1409},
    {"loadf", 1404},
    {"loadk", 1430},
    {"loadm", 1405},
    {"loadp", 1406},
    {"loads", 1407},
    {"local", 1360},
    {"locate", 1189},
    {"loopnextindex", 1627},
    {"lprint", 1191},
    {"lpwidth", 1262},
    {"lshow", 1253},
    {"matrix", 1558},
    {"mpiBroadcastSym", 1971},
    {"mpiGatherSym", 1973},
    {"mpiScatterSym", 1972},
    {"mpiSpmd", 1974},
    {"mpiSpmdEnd", 1975},
    {"msym", 1353},
    {"ndpclex", 1354},
    {"new", 1254},
    {"open", 1266},
    {"output", 1331},
    {"outwidth", 1332},
    {"plot", 1176},
    {"plotsym", 1263},
    {"pop", 1208},
    {"prcsn", 1265},
    {"print", 1205},
    {"printdos", 1372},
    {"proc", 1357},
    {"push", 1224},
    {"retp", 1358},
    {"return", 1180},
    {"rndcon", 1317},
    {"rndmod", 1315},
    {"rndmult", 1316},
    {"rndseed", 1157},
    {"run", 1242},
    {"save", 1209},
    {"saveall", 1411},
    {"screen", 1333},
    {"scroll", 1371},
    {"setarray", 1610},
    {"show", 1452},
    {"sparse", 1706},
    {"stop", 1271},
    {"string", 1559},
    {"struct", 1604},
    {"system", 1237},
    {"threadbegin", 1750},
    {"threadend", 1751},
    {"threadendfor", 1943},
    {"threadfor", 1942},
    {"threadjoin", 1752},
    {"threadstat", 1753},
    {"trace", 1378},
    {"trap", 1377},
    {"until", 1215},
    {"use", 1413},
    {"warninglog", 2080},
    {"warninglogat", 2081},
    {"while", 1240},
    {"winprint", 1528},
};

const uint32_t StatementKeywordTableCount =
    sizeof(StatementKeywordTable) / sizeof(StatementKeywordTable[0]);

namespace {
// Halving search that stops at the first probed entry comparing equal, so the
// entry found among equal names is fixed by the table order.
int halving_search(const NameCodeEntry* table, uint32_t count, const char* name) {
    if (!name) return -1;
    int lo = 0;
    int hi = static_cast<int>(count) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcasecmp(name, table[mid].name);
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// The halving search's answer for every name of a table, found by hashing
// the name folded to lower case: the compiler asks for every name of every
// expression. A name that compares equal to an entry folds to that entry's
// name, and the search's path depends only on the comparisons, so the
// answer is the search's own.
class NameIndex {
  public:
    NameIndex(const NameCodeEntry* table, uint32_t count) : table_(table), count_(count) {
        folded_.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::string key = table[i].name;
            for (char& c : key) c = fold(c);
            folded_.push_back(std::move(key));
        }
        where_.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            where_.emplace(folded_[i], halving_search(table, count, table[i].name));
    }

    int find(const char* name) const {
        if (!name) return -1;
        char key[LONGEST + 1];
        size_t n = 0;
        for (; name[n]; ++n) {
            if (n == LONGEST) return halving_search(table_, count_, name);
            key[n] = fold(name[n]);
        }
        const auto it = where_.find(std::string_view(key, n));
        return it == where_.end() ? -1 : it->second;
    }

  private:
    static constexpr size_t LONGEST = 64;
    static char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    const NameCodeEntry* table_;
    uint32_t count_;
    std::vector<std::string> folded_;
    std::unordered_map<std::string_view, int> where_;
};

const char* first_name_with_opcode(const NameCodeEntry* table, uint32_t count, int opcode) {
    for (uint32_t i = 0; i < count; ++i)
        if ((table[i].code & 0xFFFF) == static_cast<uint64_t>(opcode)) return table[i].name;
    return nullptr;
}

bool is_ident_char(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads the identifier at text into name (at most limit characters); false
// when it is longer.
bool read_identifier(const char* text, char* name, size_t limit) {
    size_t n = 0;
    while (is_ident_char(text[n])) {
        if (n >= limit) return false;
        name[n] = text[n];
        ++n;
    }
    name[n] = '\0';
    return true;
}
} // namespace

int find_intrinsic(const char* name) {
    static const NameIndex index(IntrinsicTable, IntrinsicTableCount);
    return index.find(name);
}

int find_statement_keyword(const char* name) {
    static const NameIndex index(StatementKeywordTable, StatementKeywordTableCount);
    int i = index.find(name);
    if (i < 0) return -1;
    return static_cast<int16_t>(StatementKeywordTable[i].code & 0xFFFF);
}

const char* intrinsic_name_by_code(int opcode) {
    const char* name = first_name_with_opcode(IntrinsicTable, IntrinsicTableCount, opcode);
    if (name) return name;
    return first_name_with_opcode(StatementKeywordTable, StatementKeywordTableCount, opcode);
}

char* intrinsic_name_copy(int opcode, char* buffer) {
    const char* name = intrinsic_name_by_code(opcode);
    strcpy(buffer, name ? name : "");
    return buffer;
}

const char* opcode_name(int code) {
    const OpcodeNameEntry* end = OpcodeNameTable + OpcodeNameTableCount;
    const OpcodeNameEntry* e =
        std::lower_bound(OpcodeNameTable, end, code, [](const OpcodeNameEntry& a, int c) {
            return static_cast<int64_t>(a.code) < c;
        });
    if (e == end || static_cast<int64_t>(e->code) != code) return "UNKNOWN !?!";
    return e->name;
}

bool is_truth_valued_opcode(int code) {
    switch (code) {
    case EQV:
    case AND:
    case XOR:
    case OR:
    case NEF:
    case LTF:
    case LTEF:
    case EQF:
    case GTF:
    case GTEF:
        return true;
    default:
        return false;
    }
}

bool is_call_opcode(uint32_t code) {
    return code == CALLPROC || code == CALLUDF || code == CALLKEY;
}

bool is_argless_function_opcode(int code) {
    switch (code) {
    case CSRLIN:
    case CSRCOL:
    case CALLUDF:
    case DATE:
    case TIME:
    case HSEC:
    case LPOS:
    case DETL:
    case INKEY:
    case CALLPROC:
    case CLEFT:
    case CONS:
    case WINGETACTIVE:
    case DOSWINCLOSEALL:
    case INKEYW:
    case ITERVAL:
    case TIMEUTC:
    case KEYAV:
    case DOTS:
    case MISS:
    case DYNARGSCOUNT:
    case DYNARGSTYPES:
    case CURRENTPROCNAME:
    case THREADSELF:
    case RNDGETGLOBALSTATE:
    case DBGETDRIVERS:
    case DBQUERYGETLASTERRORNUM:
    case DBQUERYGETLASTERRORTEXT:
    case FSTRERROR:
    case PLOTCLEARLAYOUT:
    case PLOTOPENWINDOW:
    case PLOTCLOSEALL:
    case LISTCOLORPALETTES:
    case RESETSOURCEPATHS:
        return true;
    default:
        return false;
    }
}

int is_binary_operator_start(const char* text) {
    if (!text) return 0;
    char name[40];
    const char c = text[0];
    if (isalpha(static_cast<unsigned char>(c))) {
        if (!read_identifier(text, name, 31)) return 0;
        int i = find_intrinsic(name);
        return i >= 0 && is_truth_valued_opcode(intrinsic_opcode(IntrinsicTable[i]));
    }
    switch (c) {
    case '!':
    case '=':
        return text[1] == '=';
    case '$':
        return text[1] != '\0' && strchr("+~|!/<=>", text[1]) != nullptr;
    case '%':
    case '*':
    case '+':
    case '/':
    case ':':
    case '<':
    case '>':
    case '^':
    case '|':
    case '~':
        return 1;
    case '-':
        return text[1] == ' ' || text[1] == '\t' || text[1] == '\n' || text[1] == '\r';
    case '.': {
        const char d = text[1];
        if (d == '$') return text[2] != '\0' && strchr("!/<=>", text[2]) != nullptr;
        if (isalpha(static_cast<unsigned char>(d))) {
            name[0] = '.';
            if (!read_identifier(text + 1, name + 1, 31)) return 0;
            int i = find_intrinsic(name);
            return i >= 0 && intrinsic_opcode(IntrinsicTable[i]) != DOTNOT;
        }
        return d != '\0' && strchr("!*/<=>^", d) != nullptr;
    }
    default:
        return 0;
    }
}
