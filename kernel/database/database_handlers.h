// The database area's handler list: X(opcode, handler, argument class) for
// the intrinsics whose names begin with "db". The executer's dispatch is
// generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "database/database_intrinsics.h"

// Expands a caller-supplied macro X once per row, with nothing between the expansions, so X itself
// has to supply any comma, semicolon or case label its use needs. Every row passes WithContext, so
// all these handlers share one calling form. Opcodes and handlers are not one to one:
// DBQUERYLASTINSERTID and DBQUERYGETLASTINSERTID both lead to intrinsic_dbquerygetlastinsertid, so
// an X that defines something named after the handler would define it twice. Each row but the last
// must end in a backslash; a line comment inside the list would swallow the rows after it, because
// lines are joined before comments are removed.
#define ORVIK_DATABASE_HANDLERS(X)                                                                 \
    X(DBADDDATABASE, intrinsic_dbadddatabase, WithContext)                                         \
    X(DBCLOSE, intrinsic_dbclose, WithContext)                                                     \
    X(DBCOMMIT, intrinsic_dbcommit, WithContext)                                                   \
    X(DBCREATEQUERY, intrinsic_dbcreatequery, WithContext)                                         \
    X(DBGETCONNECTIONNAME, intrinsic_dbgetconnectionname, WithContext)                             \
    X(DBGETDATABASENAME, intrinsic_dbgetdatabasename, WithContext)                                 \
    X(DBGETDRIVERNAME, intrinsic_dbgetdrivername, WithContext)                                     \
    X(DBGETPASSWORD, intrinsic_dbgetpassword, WithContext)                                         \
    X(DBGETHOSTNAME, intrinsic_dbgethostname, WithContext)                                         \
    X(DBGETPORT, intrinsic_dbgetport, WithContext)                                                 \
    X(DBISOPEN, intrinsic_dbisopen, WithContext)                                                   \
    X(DBISOPENERROR, intrinsic_dbisopenerror, WithContext)                                         \
    X(DBGETNUMERICALPRECPOLICY, intrinsic_dbgetnumericalprecpolicy, WithContext)                   \
    X(DBQUERYSEEKFIRST, intrinsic_dbqueryseekfirst, WithContext)                                   \
    X(DBQUERYGETPOSITION, intrinsic_dbquerygetposition, WithContext)                               \
    X(DBQUERYLASTINSERTID, intrinsic_dbquerygetlastinsertid, WithContext)                          \
    X(DBQUERYROWSAFFECTED, intrinsic_dbqueryrowsaffected, WithContext)                             \
    X(DBQUERYGETSIZE, intrinsic_dbquerygetsize, WithContext)                                       \
    X(DBQUERYISACTIVE, intrinsic_dbqueryisactive, WithContext)                                     \
    X(DBQUERYISFORWARDONLY, intrinsic_dbqueryisforwardonly, WithContext)                           \
    X(DBQUERYISSELECT, intrinsic_dbqueryisselect, WithContext)                                     \
    X(DBQUERYISVALID, intrinsic_dbqueryisvalid, WithContext)                                       \
    X(DBQUERYSEEKLAST, intrinsic_dbqueryseeklast, WithContext)                                     \
    X(DBQUERYSEEKNEXT, intrinsic_dbqueryseeknext, WithContext)                                     \
    X(DBROLLBACK, intrinsic_dbrollback, WithContext)                                               \
    X(DBQUERYPREPARE, intrinsic_dbqueryprepare, WithContext)                                       \
    X(DBHASFEATURE, intrinsic_dbhasfeature, WithContext)                                           \
    X(DBGETCONNECTOPTIONS, intrinsic_dbgetconnectoptions, WithContext)                             \
    X(DBGETEXECUTEDQUERY, intrinsic_dbgetexecutedquery, WithContext)                               \
    X(DBGETUSERNAME, intrinsic_dbgetusername, WithContext)                                         \
    X(DBGETLASTERRORNUM, intrinsic_dbgetlasterrornum, WithContext)                                 \
    X(DBSETHOSTNAME, intrinsic_dbsethostname, WithContext)                                         \
    X(DBSETPASSWORD, intrinsic_dbsetpassword, WithContext)                                         \
    X(DBSETUSERNAME, intrinsic_dbsetusername, WithContext)                                         \
    X(DBSETPORT, intrinsic_dbsetport, WithContext)                                                 \
    X(DBSETNUMERICALPRECPOLICY, intrinsic_dbsetnumericalprecpolicy, WithContext)                   \
    X(DBQUERYCLEAR, intrinsic_dbqueryclear, WithContext)                                           \
    X(DBQUERYFINISH, intrinsic_dbqueryfinish, WithContext)                                         \
    X(DBREMOVEDATABASE, intrinsic_dbremovedatabase, WithContext)                                   \
    X(DBTRANSACTION, intrinsic_dbtransaction, WithContext)                                         \
    X(DBQUERYISNULL, intrinsic_dbqueryisnull, WithContext)                                         \
    X(DBISVALID, intrinsic_dbisvalid, WithContext)                                                 \
    X(DBOPEN, intrinsic_dbopen, WithContext)                                                       \
    X(DBSETDATABASENAME, intrinsic_dbsetdatabasename, WithContext)                                 \
    X(DBEXECQUERY, intrinsic_dbexecquery, WithContext)                                             \
    X(DBQUERYFETCHALLM, intrinsic_dbqueryfetchallm, WithContext)                                   \
    X(DBGETLASTERRORTEXT, intrinsic_dbgetlasterrortext, WithContext)                               \
    X(DBQUERYGETLASTERRORTEXT, intrinsic_dbquerygetlasterrortext, WithContext)                     \
    X(DBQUERYGETLASTERRORNUM, intrinsic_dbquerygetlasterrornum, WithContext)                       \
    X(DBQUERYFETCHALLSA, intrinsic_dbqueryfetchallsa, WithContext)                                 \
    X(DBGETTABLES, intrinsic_dbgettables, WithContext)                                             \
    X(DBGETDRIVERS, intrinsic_dbgetdrivers, WithContext)                                           \
    X(DBSETCONNECTOPTIONS, intrinsic_dbsetconnectoptions, WithContext)                             \
    X(DBQUERYBINDVALUE, intrinsic_dbquerybindvalue, WithContext)                                   \
    X(DBQUERYGETLASTINSERTID, intrinsic_dbquerygetlastinsertid, WithContext)                       \
    X(DBQUERYGETLASTQUERY, intrinsic_dbquerygetlastquery, WithContext)                             \
    X(DBQUERYSETFORWARDONLY, intrinsic_dbquerysetforwardonly, WithContext)                         \
    X(DBQUERYGETBOUNDVALUE, intrinsic_dbquerygetboundvalue, WithContext)                           \
    X(DBQUERYGETBOUNDVALUES, intrinsic_dbquerygetboundvalues, WithContext)                         \
    X(DBQUERYSEEK, intrinsic_dbqueryseek, WithContext)                                             \
    X(DBGETPRIMARYINDEX, intrinsic_dbgetprimaryindex, WithContext)                                 \
    X(DBQUERYFETCHONEM, intrinsic_dbqueryfetchonem, WithContext)                                   \
    X(DBQUERYFETCHONESA, intrinsic_dbqueryfetchonesa, WithContext)                                 \
    X(DBQUERYGETFIELD, intrinsic_dbquerygetfield, WithContext)                                     \
    X(DBQUERYEXECPREPARED, intrinsic_dbqueryexecprepared, WithContext)                             \
    X(DBISDRIVERAVAILABLE, intrinsic_dbisdriveravailable, WithContext)                             \
    X(DBGETTABLEHEADERS, intrinsic_dbgettableheaders, WithContext)                                 \
    X(DBQUERYROWS, intrinsic_dbqueryrows, WithContext)                                             \
    X(DBQUERYCOLS, intrinsic_dbquerycols, WithContext)                                             \
    X(DBQUERYSEEKPREVIOUS, intrinsic_dbqueryseekprevious, WithContext)                             \
    X(DBQUERYDELETE, intrinsic_dbquerydelete, WithContext)                                         \
    X(DBEXECQUERIES, intrinsic_dbexecqueries, WithContext)
