// Every area's handler list, gathered for the executer's dispatch. An
// intrinsic joins its area's list; a new area adds its list header and one
// line of ORVIK_ALL_HANDLERS here.
#pragma once

#include "arrays/array_handlers.h"
#include "compiled/compiled_handlers.h"
#include "database/database_handlers.h"
#include "datafns/datafns_handlers.h"
#include "dataframe/dataframe_handlers.h"
#include "datetime/datetime_handlers.h"
#include "distributions/distributions_handlers.h"
#include "eigen/eigen_handlers.h"
#include "errors/error_handlers.h"
#include "executer/executer_handlers.h"
#include "files/files_handlers.h"
#include "foreign/foreign_handlers.h"
#include "graphics/graphics_handlers.h"
#include "hrx/hrx_handlers.h"
#include "import/import_handlers.h"
#include "indexing/indexing_handlers.h"
#include "library/library_handlers.h"
#include "linalg/linalg_handlers.h"
#include "mathfns/mathfns_handlers.h"
#include "matrix/matrix_handlers.h"
#include "numeric/numeric_handlers.h"
#include "ops/ops_handlers.h"
#include "print/print_handlers.h"
#include "random/random_handlers.h"
#include "sets/sets_handlers.h"
#include "sparse/sparse_handlers.h"
#include "state/state_handlers.h"
#include "statfiles/statfiles_handlers.h"
#include "values/values_handlers.h"
#include "strings/strings_handlers.h"
#include "system/system_handlers.h"

// X(opcode, handler, argument class) for every handler of every area.
#define ORVIK_ALL_HANDLERS(X)                                                                      \
    ORVIK_EXECUTER_HANDLERS(X)                                                                     \
    ORVIK_OPS_HANDLERS(X)                                                                          \
    ORVIK_LINALG_HANDLERS(X)                                                                       \
    ORVIK_MATRIX_HANDLERS(X)                                                                       \
    ORVIK_ARRAY_HANDLERS(X)                                                                        \
    ORVIK_INDEXING_HANDLERS(X)                                                                     \
    ORVIK_PRINT_HANDLERS(X)                                                                        \
    ORVIK_COMPILED_HANDLERS(X)                                                                     \
    ORVIK_LIBRARY_HANDLERS(X)                                                                      \
    ORVIK_ERROR_HANDLERS(X)                                                                        \
    ORVIK_MATHFNS_HANDLERS(X)                                                                      \
    ORVIK_RANDOM_HANDLERS(X)                                                                       \
    ORVIK_SPARSE_HANDLERS(X)                                                                       \
    ORVIK_STRINGS_HANDLERS(X)                                                                      \
    ORVIK_STATE_HANDLERS(X)                                                                        \
    ORVIK_VALUES_HANDLERS(X)                                                                       \
    ORVIK_DISTRIBUTIONS_HANDLERS(X)                                                                \
    ORVIK_FILES_HANDLERS(X)                                                                        \
    ORVIK_DATABASE_HANDLERS(X)                                                                     \
    ORVIK_DATAFRAME_HANDLERS(X)                                                                    \
    ORVIK_DATETIME_HANDLERS(X)                                                                     \
    ORVIK_SYSTEM_HANDLERS(X)                                                                       \
    ORVIK_IMPORT_HANDLERS(X)                                                                       \
    ORVIK_SETS_HANDLERS(X)                                                                         \
    ORVIK_DATAFNS_HANDLERS(X)                                                                      \
    ORVIK_NUMERIC_HANDLERS(X)                                                                      \
    ORVIK_EIGEN_HANDLERS(X)                                                                        \
    ORVIK_STATFILES_HANDLERS(X)                                                                    \
    ORVIK_FOREIGN_HANDLERS(X)                                                                      \
    ORVIK_GRAPHICS_HANDLERS(X)                                                                     \
    ORVIK_HRX_HANDLERS(X)                                                                          \
    /* every line above ends with a backslash, so that a list joins in one line */
