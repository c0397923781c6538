// The engine's headers come first: they use a word that Qt defines as a macro.
#include "datetime.h"
#include "enorvik.h"
#include "enorvik_args.h"
#include "linalg.h"
#include "print.h"
#include "sparse_api.h"
#include "sparse_matrix.h"
#include "value.h"

#include "data/dateformat.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QDateTime>
#include <QtCore/QTextCodec>
#include <QtWidgets/QMessageBox>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Passed to sparse_get_property() by loadSparse(); the answer is used as the number of nonzeros
// and so sizes both of its buffers.
constexpr int SparseNonzerosProperty = 253;
constexpr int OneBasedIndices = 222;
// The missing value the IDE writes: code 0, not the engine's default code.
constexpr uint64_t MissingValueCode0 = 0x7FFFFFFF00000000ULL;

// Two 64-bit fields, 16 bytes in all: initialise() relies on that size when it skips rows * cols *
// 16 bytes to find the texts. The offset counts bytes from stringTexts, not from the start of the
// block.
struct StringEntry {
    int64_t offset;
    int64_t size;
};

// A text of at most size bytes, ending at its first NUL.
QString decodeBounded(const char* text, int64_t size) {
    // The size is clamped before the scan because the codec takes an int length; strnlen() reads
    // no byte past the bound when a text has no NUL.
    const int length = int(strnlen(text, size_t(std::min<int64_t>(size, INT32_MAX))));
    return PreferencesData::instance().defaultTextCodec()->toUnicode(text, length);
}

// Returns false when the product does not fit 64 bits, so callers must test the result before they
// use *out.
bool multiplyChecked(qint64 a, qint64 b, qint64* out) {
    return !__builtin_mul_overflow(a, b, out);
}

} // namespace

SymbolView::SymbolView(const QString& name, ValueDescriptor* descriptor, bool ownsDescriptor,
                       bool isLocal, bool asScalar)
    : name(name), isLocal(isLocal), ownsDescriptor(ownsDescriptor), descriptor(descriptor) {
    initialise(asScalar);
}

// ownsDescriptor keeps its default of false here: the descriptor and the context record stay with
// the caller, and the destructor leaves both alone.
SymbolView::SymbolView(const QString& name, ValueDescriptor* descriptor, void* localContext,
                       bool asScalar)
    : name(name), isLocal(true), descriptor(descriptor), localContext(localContext) {
    initialise(asScalar);
}

// Builds a private descriptor from the entry, so that initialise() can treat an argument like any
// other slot. A null entry leaves the descriptor null and the view without a value.
SymbolView::SymbolView(const QString& name, const ArgEntry_s* entry,
                       WorkspaceHandle_struct* workspace)
    : name(name), ownsDescriptor(true), metadataWorkspace(workspace) {
    if (entry) {
        descriptor = new ValueDescriptor{};
        descriptor->inl.d = entry->value;
        // The entry keeps its complex and dataframe marks in separate fields; they are folded into
        // the type word because initialise() looks for them as flag bits there.
        descriptor->type = (entry->type & tw::TYPE_MASK) | (entry->complex ? tw::COMPLEX : 0) |
                           (entry->dataframe ? tw::DATAFRAME : 0);
        descriptor->count = entry->words;
        descriptor->data = entry->data;
        // A string carries its byte length in cols with one row. cellValue() later takes its read
        // limit from descriptor->cols, so the length has to be placed there.
        if ((entry->type & tw::TYPE_MASK) == STRING) {
            descriptor->rows = 1;
            descriptor->cols = int64_t(entry->length);
        } else {
            descriptor->rows = int64_t(entry->rows);
            descriptor->cols = int64_t(entry->cols);
        }
    }
    initialise(false);
}

// Two allocators are in play: the nonzero table came from malloc, the value's block belongs to the
// engine's heap. Each must go back to the one it came from.
SymbolView::~SymbolView() {
    if (ownsSparseTable) std::free(data);
    if (ownsDescriptor && descriptor) {
        // A scalar view's data is the slot itself: the slot goes once.
        if (descriptor->data && descriptor->data != static_cast<void*>(descriptor))
            engine_free(descriptor->data);
        delete descriptor;
    }
}

// Works out the grid (type, rows, cols and element pointers) from the descriptor, once per
// construction. Keywords, procedures and functions return early and keep NoValueType; structures
// get a type and sizes but no data pointer, so element() finds no cell in them.
void SymbolView::initialise(bool asScalar) {
    if (!descriptor) return;
    const uint32_t code = descriptor->type & tw::TYPE_MASK;
    if (code == KEYWORD || code == PROC || code == FUN) return;
    type = code;
    rows = descriptor->rows;
    cols = descriptor->cols;
    if (type == GSTRUCT || type == PGSTRUCT) return;

    data = descriptor->data;
    // The descriptor's own sizes are kept here because rows and cols may be replaced below, for
    // instance by an array's last two dimensions or by the size of the nonzero table.
    sourceRows = descriptor->rows;
    sourceCols = descriptor->cols;
    isComplex = (descriptor->type & tw::COMPLEX) != 0;
    isEmpty = (descriptor->type & tw::EMPTY) != 0;
    isDataframe = type == MAT && (descriptor->type & tw::DATAFRAME) != 0;
    real = imag = static_cast<double*>(data);

    // Shows the slot's inline word as a 1 x 1 grid. data is set to the slot itself so that it is
    // not null: the readers and writers take a null data pointer as no value.
    const auto scalarView = [this] {
        type = SCALAR;
        data = descriptor;
        real = imag = &descriptor->inl.d;
        rows = cols = 1;
    };
    // An empty value is tested before its data pointer is considered. A caller that asks for the
    // scalar view still gets the inline word, so asScalar wins over EmptyType.
    if (isEmpty) {
        type = EmptyType;
        if (asScalar) scalarView();
    } else if (type == SCALAR || asScalar) {
        scalarView();
    } else if (data) {
        // The two parts of a complex matrix lie one after the other, not interleaved: for 2 x 3
        // the real parts are elements 0 to 5 and the imaginary parts 6 to 11.
        if (isComplex && type == MAT) imag = real + rows * cols;
        // An array's block starts with its dimension sizes, stored as doubles, and the
        // descriptor's rows give their number. With sizes 2, 3, 4 the elements start at data + 3,
        // the grid is 3 x 4 (one plane), and for a complex array imag lies 24 elements after real.
        // elementCount() reads dimensionCount and type, so both must be set before it is called.
        if (type == ARRAY) {
            const int64_t n = descriptor->rows;
            const double* sizes = static_cast<const double*>(data);
            dimensionCount = int(n);
            real = imag = static_cast<double*>(data) + n;
            if (n > 1) rows = truncate_to_int64(sizes[n - 2]);
            if (n > 0) cols = truncate_to_int64(sizes[n - 1]);
            if (isComplex) imag = real + elementCount();
        }
        // The entry table comes first and the characters follow it: a 2 x 3 string array has 6
        // entries of 16 bytes, so its texts start at byte 96.
        if (type == STRING || type == STRARRAY) {
            stringEntries = data;
            stringTexts = static_cast<char*>(data) + rows * cols * 16;
            // The descriptor's cols are a byte length for a single string, not a column count, so
            // the grid is forced to one cell.
            if (type == STRING) rows = cols = 1;
        }
        if (type == SPARSEMAT) loadSparse();
    }
    // Runs last, so that the view passed in already has its final type, sizes and pointers.
    metaInfo.fromValue(this, metadataWorkspace);
}

// Replaces the sparse handle by a dense table of nonzeros that the view allocates itself. On every
// early return data, real and imag stay null, so element() yields no cells and valueText() reports
// the value as uninitialized.
void SymbolView::loadSparse() {
    const auto* handle = static_cast<const sparseMatrix*>(descriptor->data);
    const uint64_t nnz = sparse_get_property(handle, SparseNonzerosProperty);
    const uint64_t width = isComplex ? 4 : 3;
    data = nullptr;
    real = imag = nullptr;
    if (nnz == 0 || isEmpty) return;
    qint64 n = 0;
    double* table = nullptr;
    double* scratch = nullptr;
    // The limit keeps the largest request, 4 fields of 8 bytes for each nonzero (32 bytes), within
    // a signed 64-bit number. A larger count allocates nothing and ends in the message below.
    if (nnz <= uint64_t(std::numeric_limits<qint64>::max() / 32)) {
        n = qint64(width * nnz);
        table = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
        scratch = table ? static_cast<double*>(std::malloc(size_t(n) * sizeof(double))) : nullptr;
    }
    // Freeing both is right in each case, since free() accepts null: either pointer may be the one
    // that is missing.
    if (!table || !scratch) {
        std::free(table);
        std::free(scratch);
        QMessageBox::critical(nullptr, QStringLiteral("ORVIK %1.%2").arg(26).arg(1),
                              QStringLiteral("Out of memory trying to open sparse matrix (1)"));
        return;
    }
    // The engine fills one run per field. With two real nonzeros the scratch block reads v1 v2 r1
    // r2 c1 c2, and the transposition turns it into the table rows v1 r1 c1 and v2 r2 c2. A
    // complex matrix has four runs, with the row numbers starting at 2 * nnz and the column
    // numbers at 3 * nnz.
    const int status = isComplex ? sp_get_nonzeros_complex(handle, OneBasedIndices, nnz, scratch,
                                                           scratch + 2 * nnz, scratch + 3 * nnz)
                                 : sp_get_nonzeros_real(handle, OneBasedIndices, scratch,
                                                        scratch + nnz, scratch + 2 * nnz);
    if (status != 0) {
        std::free(table);
        std::free(scratch);
        return;
    }
    // The scratch block holds one row per field; the table one row per nonzero.
    transpose_real(scratch, int64_t(width), int64_t(nnz), table);
    std::free(scratch);
    data = table;
    // Set only once data holds the malloc'd table, because the destructor frees data on the
    // strength of this flag.
    ownsSparseTable = true;
    real = imag = table;
    rows = qint64(nnz);
    cols = qint64(width);
    // Real and imaginary parts are now ordinary columns of the table. Left true, the flag would
    // make element() double the column count and look for a second plane that the table does not
    // have.
    isComplex = false;
}

// The context record is read as an array of C string pointers, entry 0 here and entry 1 in
// fileName(). The text is converted on each call, so the record must still exist then.
QString SymbolView::procedureName() const {
    if (!localContext) return QString();
    const char* text = static_cast<const char* const*>(localContext)[0];
    return text ? QString::fromLatin1(text) : QString();
}

QString SymbolView::fileName() const {
    if (!localContext) return QString();
    const char* text = static_cast<const char* const*>(localContext)[1];
    return text ? QString::fromLatin1(text) : QString();
}

// For an array this is the product of all dimensions, 24 for 2 x 3 x 4, not the size of the plane
// on show. A negative size or an overflowing product gives 0, and element() then refuses every
// cell.
qint64 SymbolView::elementCount() const {
    qint64 count = 0;
    if (type == ARRAY && data) {
        const double* sizes = static_cast<const double*>(data);
        count = 1;
        for (int d = 0; d < dimensionCount; ++d) {
            const int64_t size = truncate_to_int64(sizes[d]);
            if (size < 0 || !multiplyChecked(count, size, &count)) return 0;
        }
        return count;
    }
    return multiplyChecked(rows, cols, &count) ? count : 0;
}

// The one place where grid coordinates become an address; the readers and writers all pass through
// it for their bounds check. For strings the result only says that the cell exists: real points at
// the string block there, so it must not be read as a number.
double* SymbolView::element(qint64 row, qint64 column, qint64 planeOffset) const {
    if (!real || type == 0 || row < 0 || row >= rows || column < 0) return nullptr;
    // Each complex element takes two grid columns: grid column 5 is element column 2, and being
    // odd it reads from imag.
    const qint64 gridCols = isComplex ? 2 * cols : cols;
    if (column >= gridCols) return nullptr;
    const qint64 elementColumn = isComplex ? column / 2 : column;
    // Elements lie row by row. In a 2 x 3 x 4 array, row 1 and column 2 give 1 * 4 + 2 = 6, and a
    // plane offset of 12 moves that to 18 in the second plane, below the limit of 24.
    qint64 i = row * cols + elementColumn;
    if (!isString()) {
        // A plane offset never reaches past the value's element block.
        if (planeOffset < 0 || __builtin_add_overflow(i, planeOffset, &i) || i >= elementCount())
            return nullptr;
    }
    return (isComplex && column % 2 == 1 ? imag : real) + i;
}

// An invalid QVariant means there is no such cell or no text in it. For numbers the order matters:
// special values come first, then the column's metadata, and the requested format only applies to
// what is left.
QVariant SymbolView::cellValue(qint64 row, qint64 column, int format, int precision,
                               qint64 planeOffset) const {
    const double* cell = element(row, column, planeOffset);
    if (!cell) return QVariant();
    if (isString()) {
        const char* text = nullptr;
        int64_t size = 0;
        if (type == STRING) {
            text = static_cast<const char*>(data);
            size = descriptor ? descriptor->cols : 0;
        } else {
            const auto* entries = static_cast<const StringEntry*>(stringEntries);
            // Entries lie row by row like numbers: in a table with 3 columns, row 1 and column 2
            // is entry 5. An entry of size 0 leaves text null, which shows as an invalid value, or
            // as an empty string in Raw format.
            const StringEntry& entry = entries[row * cols + column];
            if (entry.size > 0 && stringTexts) {
                text = stringTexts + entry.offset;
                size = entry.size;
            }
        }
        if (format >= General && format <= Character) {
            if (!text) return QVariant();
            return decodeBounded(text, size);
        }
        if (format == Raw) {
            if (!text) return QString();
            return QString::fromUtf8(
                text, int(strnlen(text, size_t(std::min<int64_t>(size, INT32_MAX)))));
        }
        return QString();
    }

    const double x = *cell;
    // Character cells hold text bytes in a double's place, and short texts look like tiny numbers:
    // on a little-endian machine the single letter "a" has a zero exponent and would be classed as
    // a denormal. Hence only NaN is singled out here.
    if (format == Character) {
        if (std::isnan(x)) return SymbolUtil::missingValueText();
    } else {
        // This applies to Raw as well, so a Raw caller gets a text for these values and a double
        // otherwise.
        switch (classify_double(x)) {
        case -9:
            return QStringLiteral("-DEN");
        case 9:
            return QStringLiteral("+DEN");
        case -7:
            return QStringLiteral("-INF");
        case 7:
            return QStringLiteral("+INF");
        case -5:
            return QStringLiteral("-NAN");
        case 5:
            return QStringLiteral("+NAN");
        case -1:
            return SymbolUtil::missingValueText();
        default:
            break;
        }
    }

    if (metaInfo.isValid() && format != Raw) {
        const ColumnMeta column_ = metaInfo.column(column);
        switch (column_.type()) {
        case 3: {
            QString pattern = column_.dateFormat();
            if (pattern.isEmpty()) pattern = QString::fromUtf8(default_date_format());
            // The cell counts seconds and Qt wants milliseconds, rounded to the nearest: 1.5
            // becomes 1500.
            const double ms = std::floor(x * 1000.0 + 0.5);
            // The limit lies just below the largest 64-bit integer, so the cast is defined; a
            // number beyond it falls through to the plain formats.
            if (std::fabs(ms) < 9.0e18)
                return formatDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC), pattern);
            break;
        }
        case 0:
        case 2: {
            // The label's key is the nearest integer, so 1.6 looks up key 2. The range test must
            // come before the cast, because converting an out-of-range double to int is undefined.
            const double key = std::floor(x + 0.5);
            if (key >= INT32_MIN && key <= INT32_MAX) return column_.labelText(int(key));
            break;
        }
        default:
            break;
        }
    }

    switch (format) {
    case General:
    case Compact:
        return QString::number(x, 'g', precision);
    case Decimal:
        return QString::number(x, 'f', precision);
    case Scientific:
        return QString::number(x, 'e', precision);
    case Character: {
        // The ninth byte stays zero and ends the text even when all eight bytes of the cell are in
        // use.
        char bytes[9] = {};
        std::memcpy(bytes, cell, 8);
        return PreferencesData::instance().decode(bytes);
    }
    case Raw:
        return x;
    default:
        return QString();
    }
}

// Copies bytes instead of assigning a double, so that a NaN keeps its exact pattern. The type test
// shuts out the nonzero table of a sparse matrix, which is only the view's copy.
bool SymbolView::elementBits(qint64 row, qint64 column, qint64 planeOffset, quint64* bits) const {
    if (!data || (type != MAT && type != SCALAR && type != ARRAY)) return false;
    const double* cell = element(row, column, planeOffset);
    if (!cell) return false;
    std::memcpy(bits, cell, 8);
    return true;
}

bool SymbolView::setElementBits(qint64 row, qint64 column, qint64 planeOffset, quint64 bits) {
    if (!data || (type != MAT && type != SCALAR && type != ARRAY)) return false;
    double* cell = element(row, column, planeOffset);
    if (!cell) return false;
    std::memcpy(cell, &bits, 8);
    return true;
}

bool SymbolView::setCellValue(const QVariant& value, qint64 row, qint64 column, int format,
                              qint64 planeOffset) {
    // Only the engine's own numeric elements are written: never a string's
    // entry table, a structure or the sparse nonzero copy.
    if (!data || (type != MAT && type != SCALAR && type != ARRAY)) return false;
    double* cell = element(row, column, planeOffset);
    if (!cell) return false;
    const QString text = value.toString();
    // Tested before the format, so the missing-value text stores a missing value in Character
    // format too, not its letters.
    if (text == SymbolUtil::missingValueText()) {
        std::memcpy(cell, &MissingValueCode0, 8);
        return true;
    }
    switch (format) {
    case General:
    case Decimal:
    case Scientific:
    case Compact:
    case Raw: {
        bool ok = false;
        // The cell is written only after a successful conversion; a text that is no number leaves
        // the old value in place.
        const double d = value.toDouble(&ok);
        if (ok) *cell = d;
        return ok;
    }
    case Character: {
        const QByteArray encoded = PreferencesData::instance().encode(text);
        // The bytes start as zeros, so a shorter text is padded and nothing of the old cell
        // remains; a text longer than eight encoded bytes is cut.
        char bytes[8] = {};
        std::memcpy(bytes, encoded.constData(), size_t(std::min<int>(encoded.size(), 8)));
        std::memcpy(cell, bytes, 8);
        return true;
    }
    default:
        return false;
    }
}

QString SymbolView::headerText(qint64 section, Qt::Orientation orientation) const {
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    // A loaded sparse view has isComplex cleared, so the table's width tells the two layouts
    // apart: four columns for complex, three for real.
    if (type == SPARSEMAT) {
        static const char* const complexNames[] = {"Real", "Imag", "Row", "Col"};
        static const char* const realNames[] = {"Value", "Row", "Col", "Col"};
        if (section >= 0 && section < 4)
            return QLatin1String(cols == 4 ? complexNames[section] : realNames[section]);
        return QString::number(section + 1);
    }
    // The columns come in pairs, numbered once: sections 4 and 5 read "3" and "i".
    if (isComplex) {
        if (section % 2 == 1) return QStringLiteral("i");
        return QString::number(section / 2 + 1);
    }
    if (metaInfo.isValid()) {
        const QString columnName = metaInfo.column(section).name();
        if (!columnName.isEmpty()) return columnName;
    }
    return QString::number(section + 1);
}
