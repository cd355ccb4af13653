/*
 * Brings stored text into line with the UTF-8 rule in one transaction. It reads the schema for the
 * TEXT columns of each table, runs their values through the functions of Utf8.h and writes back
 * just those that changed. A second run therefore finds nothing to mend and returns 0.
 */
#include "server/src/StoredText.h"

#include "server/src/Database.h"
#include "server/src/Utf8.h"

#include <string>
#include <utility>
#include <vector>

namespace svs {

namespace {

bool isName(const std::string& table, const std::string& column) {
    return table == "accounts" && (column == "name" || column == "first_name");
}

// A double quote inside the identifier is doubled, so a"b becomes "a""b". Identifiers cannot be
// bound as parameters.
std::string quoted(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace

int mendStoredText(Database& db) {
    return db.transaction([](Tx& tx) {
        std::vector<std::pair<std::string, std::string>> columns;
        {
            auto tables = tx.prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
            std::vector<std::string> names;
            while (tables.step()) names.push_back(tables.text(0));
            for (const auto& table : names) {
                auto info = tx.prepare("SELECT name FROM pragma_table_info(?) WHERE type = 'TEXT'");
                info.bindAll(table);
                while (info.step()) columns.emplace_back(table, info.text(0));
            }
        }
        int mended = 0;
        for (const auto& [table, column] : columns) {
            // Fixes are gathered first and written after the scan, so the table does not change
            // under the open SELECT. Rows are addressed by rowid, so a WITHOUT ROWID table would
            // fail here.
            std::vector<std::pair<std::int64_t, std::string>> fixes;
            auto rows = tx.prepare("SELECT rowid, " + quoted(column) + " FROM " + quoted(table) + " WHERE typeof(" +
                                   quoted(column) + ") = 'text'");
            while (rows.step()) {
                std::string value = rows.text(1);
                std::string good = isName(table, column) ? withoutBidiControls(value) : mendUtf8(value);
                if (good != value) fixes.emplace_back(rows.i64(0), std::move(good));
            }
            for (const auto& [rowid, good] : fixes)
                tx.exec("UPDATE " + quoted(table) + " SET " + quoted(column) + " = ? WHERE rowid = ?", good, rowid);
            mended += static_cast<int>(fixes.size());
        }
        return mended;
    });
}

} // namespace svs
