// The database area's handlers: the intrinsics whose names begin with "db",
// each a thin conversion around one function of the database library.
#pragma once

#include "errors.h"
#include "exec_context.h"
#include "value.h"

// Declares one function per intrinsic through a single macro, so that the declarations share one
// signature. A handler gets the workspace, the execution context, the operand stack, the address
// hash and the index of the top slot, and its arguments are the slots that end at top. Those in
// db_connections.cpp return the slot of their result, the slot below it when they leave no value,
// or what the error call returned. Their definitions spell the parameters out, so a change here
// must be made there too: C++ would accept a different list as an overload, and the declared
// function would stay undefined until linking.
#define ORVIK_DB_HANDLER(name)                                                                     \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,    \
             int top)

// Connections, settings, the catalogue and errors.
ORVIK_DB_HANDLER(intrinsic_dbadddatabase);
ORVIK_DB_HANDLER(intrinsic_dbisdriveravailable);
// Takes no arguments, so its result goes one slot above top, where the operand stack must have
// room.
ORVIK_DB_HANDLER(intrinsic_dbgetdrivers);
// Takes one to three arguments, the connection's handle first; the user name and the password may
// be left out.
ORVIK_DB_HANDLER(intrinsic_dbopen);
ORVIK_DB_HANDLER(intrinsic_dbclose);
ORVIK_DB_HANDLER(intrinsic_dbremovedatabase);
ORVIK_DB_HANDLER(intrinsic_dbcommit);
ORVIK_DB_HANDLER(intrinsic_dbrollback);
ORVIK_DB_HANDLER(intrinsic_dbtransaction);
ORVIK_DB_HANDLER(intrinsic_dbisopen);
ORVIK_DB_HANDLER(intrinsic_dbisopenerror);
ORVIK_DB_HANDLER(intrinsic_dbisvalid);
ORVIK_DB_HANDLER(intrinsic_dbgetport);
ORVIK_DB_HANDLER(intrinsic_dbgetnumericalprecpolicy);
ORVIK_DB_HANDLER(intrinsic_dbgetdatabasename);
ORVIK_DB_HANDLER(intrinsic_dbgetdrivername);
ORVIK_DB_HANDLER(intrinsic_dbgetpassword);
ORVIK_DB_HANDLER(intrinsic_dbgethostname);
ORVIK_DB_HANDLER(intrinsic_dbgetconnectoptions);
ORVIK_DB_HANDLER(intrinsic_dbgetusername);
ORVIK_DB_HANDLER(intrinsic_dbsethostname);
ORVIK_DB_HANDLER(intrinsic_dbsetpassword);
ORVIK_DB_HANDLER(intrinsic_dbsetusername);
ORVIK_DB_HANDLER(intrinsic_dbsetdatabasename);
ORVIK_DB_HANDLER(intrinsic_dbsetconnectoptions);
ORVIK_DB_HANDLER(intrinsic_dbsetport);
ORVIK_DB_HANDLER(intrinsic_dbsetnumericalprecpolicy);
ORVIK_DB_HANDLER(intrinsic_dbhasfeature);
ORVIK_DB_HANDLER(intrinsic_dbgettables);
// A failure reported by the library stops the run here, while in dbgettables it obeys error
// trapping.
ORVIK_DB_HANDLER(intrinsic_dbgettableheaders);
ORVIK_DB_HANDLER(intrinsic_dbgetprimaryindex);
ORVIK_DB_HANDLER(intrinsic_dbgetlasterrornum);
ORVIK_DB_HANDLER(intrinsic_dbgetlasterrortext);
// Takes no query handle: the library is asked with the workspace's owner key alone.
ORVIK_DB_HANDLER(intrinsic_dbquerygetlasterrornum);
ORVIK_DB_HANDLER(intrinsic_dbquerygetlasterrortext);
ORVIK_DB_HANDLER(intrinsic_dbgetconnectionname);

// Queries: creation and execution, binding, navigation and state.
ORVIK_DB_HANDLER(intrinsic_dbcreatequery);
ORVIK_DB_HANDLER(intrinsic_dbexecquery);
ORVIK_DB_HANDLER(intrinsic_dbexecqueries);
ORVIK_DB_HANDLER(intrinsic_dbqueryprepare);
ORVIK_DB_HANDLER(intrinsic_dbqueryexecprepared);
ORVIK_DB_HANDLER(intrinsic_dbquerybindvalue);
ORVIK_DB_HANDLER(intrinsic_dbquerygetboundvalue);
ORVIK_DB_HANDLER(intrinsic_dbquerygetboundvalues);
ORVIK_DB_HANDLER(intrinsic_dbquerygetlastinsertid);
ORVIK_DB_HANDLER(intrinsic_dbquerygetlastquery);
// Gives the same text as dbquerygetlastquery, because both call _dbQueryGetExecutedQuery.
ORVIK_DB_HANDLER(intrinsic_dbgetexecutedquery);
ORVIK_DB_HANDLER(intrinsic_dbqueryseek);
ORVIK_DB_HANDLER(intrinsic_dbqueryseekfirst);
ORVIK_DB_HANDLER(intrinsic_dbqueryseeklast);
ORVIK_DB_HANDLER(intrinsic_dbqueryseeknext);
ORVIK_DB_HANDLER(intrinsic_dbqueryseekprevious);
ORVIK_DB_HANDLER(intrinsic_dbquerygetposition);
ORVIK_DB_HANDLER(intrinsic_dbqueryisactive);
ORVIK_DB_HANDLER(intrinsic_dbqueryisforwardonly);
ORVIK_DB_HANDLER(intrinsic_dbqueryisselect);
ORVIK_DB_HANDLER(intrinsic_dbqueryisvalid);
ORVIK_DB_HANDLER(intrinsic_dbqueryisnull);
ORVIK_DB_HANDLER(intrinsic_dbqueryrows);
ORVIK_DB_HANDLER(intrinsic_dbquerycols);
ORVIK_DB_HANDLER(intrinsic_dbquerygetsize);
ORVIK_DB_HANDLER(intrinsic_dbqueryrowsaffected);
ORVIK_DB_HANDLER(intrinsic_dbquerysetforwardonly);
ORVIK_DB_HANDLER(intrinsic_dbqueryclear);
ORVIK_DB_HANDLER(intrinsic_dbqueryfinish);
ORVIK_DB_HANDLER(intrinsic_dbquerydelete);

// Results: fields, one row and every row.
ORVIK_DB_HANDLER(intrinsic_dbquerygetfield);
ORVIK_DB_HANDLER(intrinsic_dbqueryfetchallm);
ORVIK_DB_HANDLER(intrinsic_dbqueryfetchallsa);
ORVIK_DB_HANDLER(intrinsic_dbqueryfetchonem);
ORVIK_DB_HANDLER(intrinsic_dbqueryfetchonesa);
