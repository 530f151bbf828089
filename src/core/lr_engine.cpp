// The table-driven LR engine behind its virtual client interface.
#include "core/lr_engine.h"

#include "core/lr_parse.h"

namespace velk {

int LrParse(const LrTables& tables, LrClient& client) { return LrParseWith(tables, client); }

}  // namespace velk
