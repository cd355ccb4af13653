// The building blocks: field checks, fault specs, transactions, migrations
// and the money rules.

#include "server/src/Database.h"
#include "server/src/Faults.h"
#include "server/src/Fields.h"
#include "server/src/Reply.h"
#include "server/src/Rules.h"
#include "server/src/Schema.h"
#include "server/src/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace svs {
namespace {

using Params = std::multimap<std::string, std::string>;
// Params is a multimap because a form may repeat a name; this helper covers the common case of a
// single field.
Fields one(const std::string& name, const std::string& value) { return Fields(Params{{name, value}}); }

TEST(Fields, WholeNumbers) {
    // value is compared only when ok is true. The limits are -100 to 100, so "101" is refused by
    // range, while the twenty nines do not even fit 64 bits. Neither is clamped.
    struct Case {
        const char* raw;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"12", true, 12},    {"-7", true, -7},   {"0", true, 0},      {"1.5", false, 0}, {" 3", false, 0},
        {"+3", false, 0},    {"", false, 0},     {"3x", false, 0},    {"101", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        Fields f = one("n", c.raw);
        if (c.ok) EXPECT_EQ(f.integer("n", -100, 100), c.value) << c.raw;
        else EXPECT_THROW(f.integer("n", -100, 100), FieldError) << c.raw;
    }
    // A missing field is an error for integer() but simply no value for optInteger().
    EXPECT_THROW(Fields(Params{}).integer("n", 0, 1), FieldError);
    EXPECT_FALSE(Fields(Params{}).optInteger("n", 0, 1).has_value());
}

TEST(Fields, TextKindsAndLengths) {
    EXPECT_EQ(one("t", "Zoë & Co").text("t", 32), "Zoë & Co");
    // The default kind holds a single line, so a line break is refused even though the text is
    // short and valid UTF-8.
    EXPECT_THROW(one("t", "line\nbreak").text("t", 32), FieldError);
    EXPECT_THROW(one("t", std::string("\xff\xfe", 2)).text("t", 32), FieldError) << "not UTF-8";
    // 0xE2 opens a three-byte sequence, but only one of its two continuation bytes follows.
    EXPECT_THROW(one("t", "\xe2\x82").text("t", 32), FieldError) << "a cut UTF-8 sequence";
    EXPECT_THROW(one("t", std::string(33, 'a')).text("t", 32), FieldError);
    // A key may hold letters, digits, underscore, hyphen and dot, but no slash.
    EXPECT_EQ(one("k", "abc_1-2.x").text("k", 32, TextKind::Key), "abc_1-2.x");
    EXPECT_THROW(one("k", "a/b").text("k", 32, TextKind::Key), FieldError);
    EXPECT_THROW(one("d", "12a").text("d", 32, TextKind::Digits), FieldError);
    // Both values reach Fields; it refuses to choose between them.
    Fields twice(Params{{"t", "a"}, {"t", "b"}});
    EXPECT_THROW(twice.text("t", 8), FieldError) << "a field given twice is ambiguous";
}

// One rule for every text field: the well-formed UTF-8 the JSON writer
// takes. Stored text that breaks it is mended to U+FFFD.
TEST(Fields, OneStrictUtf8Rule) {
    // Literals such as "\xaf" "b" are split on purpose: b is a hex digit, and a joined literal
    // would read it as part of the escape.
    struct Case {
        const char* name;
        std::string raw;
        bool ok;
        const char* mended; // nullptr: as given
    } cases[] = {
        {"ascii", "Eve", true, nullptr},
        {"two bytes", "Zo\xc3\xab", true, nullptr},
        {"three bytes", "\xe2\x82\xac", true, nullptr},
        {"four bytes", "\xf0\x9f\x91\x97", true, nullptr},
        {"the last code point", "\xf4\x8f\xbf\xbf", true, nullptr},
        {"above U+10FFFF", "Ev\xf5\x80\x80\x80il", false, "Ev\xef\xbf\xbdil"},
        {"F4 above U+10FFFF", "\xf4\x90\x80\x80", false, "\xef\xbf\xbd"},
        {"overlong slash", "a\xc0\xaf" "b", false, "a\xef\xbf\xbd" "b"},
        {"overlong three bytes", "\xe0\x80\xaf", false, "\xef\xbf\xbd"},
        {"overlong four bytes", "\xf0\x80\x80\xaf", false, "\xef\xbf\xbd"},
        {"surrogate", "x\xed\xa0\x80", false, "x\xef\xbf\xbd"},
        {"cut sequence", "\xe2\x82", false, "\xef\xbf\xbd"},
        {"lone continuation", "\x80z", false, "\xef\xbf\xbdz"},
        {"bytes never used", "\xff\xfe", false, "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validUtf8(c.raw), c.ok);
        // Single-line and multi-line text differ in line breaks, not in which bytes are well
        // formed, so every case must give the same result for both.
        for (TextKind kind : {TextKind::Line, TextKind::Lines}) {
            if (c.ok) EXPECT_EQ(one("t", c.raw).text("t", 32, kind), c.raw);
            else EXPECT_THROW(one("t", c.raw).text("t", 32, kind), FieldError);
        }
        // A bad lead byte is replaced together with the continuation bytes after it: F5 80 80 80
        // becomes one U+FFFD. FF FE becomes two, since neither byte continues the other.
        std::string mended = mendUtf8(c.raw);
        EXPECT_EQ(mended, c.mended ? c.mended : c.raw);
        EXPECT_TRUE(validUtf8(mended));
        // What the rule lets through, the JSON writer writes.
        if (c.ok) {
            // dump() throws on malformed UTF-8 by default, so validUtf8() must not accept anything
            // the writer refuses.
            EXPECT_NO_THROW(json(c.raw).dump());
        }
        // Runs on the raw text, not the mended one: jsonText() has to cope with malformed strings
        // without throwing.
        EXPECT_NO_THROW(jsonText(json(c.raw)));
    }
    // Removes U+202E, U+2066, U+061C and U+200F, which steer text direction, and keeps the space
    // and the two-byte letter.
    EXPECT_EQ(withoutBidiControls("Ev\xe2\x80\xaeil\xe2\x81\xa6 \xd8\x9cZo\xc3\xab\xe2\x80\x8f"), "Evil Zo\xc3\xab");
}

TEST(Fields, NumbersFlagsAndLists) {
    // NaN and an empty field mean "no value". Numbers that overflow or lie out of range are errors
    // instead.
    EXPECT_FALSE(one("x", "NaN").number("x", -10, 10).has_value());
    EXPECT_FALSE(one("x", "").number("x", -10, 10).has_value());
    EXPECT_DOUBLE_EQ(*one("x", "-1.25").number("x", -10, 10), -1.25);
    EXPECT_THROW(one("x", "1e999").number("x", -10, 10), FieldError);
    EXPECT_THROW(one("x", "11").number("x", -10, 10), FieldError);
    // As hexadecimal this would be 16, well within the wider limits used here, so it is the
    // notation that is refused and not the range.
    EXPECT_THROW(one("x", "0x10").number("x", -100, 100), FieldError);
    EXPECT_TRUE(one("b", "true").flag("b"));
    // A field that is present wins over the default; the default counts only when the field is
    // absent.
    EXPECT_FALSE(one("b", "0").flag("b", true));
    EXPECT_TRUE(Fields(Params{}).flag("b", true));
    EXPECT_THROW(one("b", "yes").flag("b"), FieldError);
    // An empty field is an empty list, not an error. Otherwise the order is kept, and the limit of
    // 4 refuses the list of five; empty members and spaces are refused too.
    EXPECT_EQ(one("l", "").idList("l", 4), std::vector<std::int64_t>{});
    EXPECT_EQ(one("l", "3,1,2").idList("l", 4), (std::vector<std::int64_t>{3, 1, 2}));
    for (const char* bad : {"1,,2", "1, 2", ",1", "1,2,3,4,5", "a"})
        EXPECT_THROW(one("l", bad).idList("l", 4), FieldError) << bad;
}

TEST(Fields, FormBodies) {
    Params out;
    // The body is split at & before escapes are decoded, so %26 ends up inside the name and does
    // not start a new field. A plus sign becomes a space, and a name without "=" gets an empty
    // value.
    parseUrlEncoded("a=1&name=Zo%C3%AB+%26+Co&empty=&flag&bad=%zz%4&a=2", out);
    EXPECT_EQ(out.count("a"), 2u);
    EXPECT_EQ(out.find("name")->second, "Zoë & Co");
    EXPECT_EQ(out.find("empty")->second, "");
    EXPECT_EQ(out.find("flag")->second, "");
    EXPECT_EQ(out.find("bad")->second, "%zz%4") << "broken escapes stay as they are";
}

TEST(Faults, SpecsAndCounts) {
    // value carries the number after the colon and stays 0 for modes without one. Http needs a
    // plausible status code, delay must not be negative, and the count after @ must be at least 1.
    struct Case {
        const char* desc;
        bool ok;
        FaultMode mode;
        int value;
    } cases[] = {
        {"close", true, FaultMode::Close, 0},         {"garbage", true, FaultMode::Garbage, 0},
        {"http:503", true, FaultMode::Http, 503},     {"status:-1032", true, FaultMode::Status, -1032},
        {"delay:250", true, FaultMode::Delay, 250},   {"http", false, {}, 0},
        {"http:42", false, {}, 0},                    {"delay:-5", false, {}, 0},
        {"explode", false, {}, 0},                    {"status:x", false, {}, 0},
        {"close@0", false, {}, 0},                    {"drop@1", true, FaultMode::Drop, 0},
    };
    for (const auto& c : cases) {
        if (!c.ok) {
            EXPECT_THROW(Faults::parse(c.desc), std::invalid_argument) << c.desc;
            continue;
        }
        Fault f = Faults::parse(c.desc);
        EXPECT_EQ(f.mode, c.mode) << c.desc;
        EXPECT_EQ(f.value, c.value) << c.desc;
    }
    Faults faults;
    // The form is script, "=", fault and an optional "@" with a count. Each take() uses up one, so
    // @2 gives two faults and then nothing.
    faults.add("buy_item.php=status:-6@2");
    EXPECT_TRUE(faults.take("buy_item.php"));
    EXPECT_TRUE(faults.take("buy_item.php"));
    EXPECT_FALSE(faults.take("buy_item.php")) << "spent after two answers";
    EXPECT_THROW(faults.add("no-equals-sign"), std::invalid_argument);
}

// Each test gets its own in-memory database with the schema already in place. It vanishes with the
// fixture, so nothing needs cleaning up.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { migrate(db); }
    std::int64_t newAccount(std::int64_t coins) {
        // transaction() hands back what the callback returns, here the id of the new row. The
        // growing n keeps the user keys distinct within a test.
        return db.transaction([&](Tx& tx) {
            tx.exec("INSERT INTO accounts (user_key, kind, coins, created_ms) VALUES (?, 'guest', ?, 0)",
                    "k" + std::to_string(++n), coins);
            return tx.lastInsertId();
        });
    }
    Database db{":memory:"};
    int n = 0;
};

TEST_F(DatabaseTest, AFailedUnitOfWorkLeavesNoTrace) {
    std::int64_t id = newAccount(100);
    // The credit makes 150, still short of 1000, so spendCoins() throws. transaction() rolls back
    // and passes the ScriptError on; the balance is then 100, not 150.
    EXPECT_THROW(db.transaction([&](Tx& tx) {
        addCoins(tx, id, 50);
        spendCoins(tx, id, 1000); // refused: the credit above is rolled back too
    }),
                 ScriptError);
    EXPECT_EQ(db.transaction([&](Tx& tx) { return coinsOf(tx, id); }), 100);
}

TEST_F(DatabaseTest, MigrationIsIdempotentAndRefusesANewerSchema) {
    // SetUp has already migrated this database, so this is the second run and must leave the
    // version as it is.
    migrate(db);
    EXPECT_EQ(db.transaction([](Tx& tx) { return tx.queryInt("PRAGMA user_version"); }), schemaVersion());
    // A version above the one this build knows stands for a file written by a newer server;
    // migrate() must refuse it and not work on tables it does not know.
    db.execScript("PRAGMA user_version = 999");
    EXPECT_THROW(migrate(db), DbError);
}

TEST_F(DatabaseTest, PointsPayForEveryLevelAndMiniLevel) {
    std::int64_t id = newAccount(0);
    db.transaction([&](Tx& tx) { addPoints(tx, id, 2350); });
    auto row = db.transaction([&](Tx& tx) {
        auto s = tx.prepare("SELECT points, level, mini_level, coins FROM accounts WHERE id = ?");
        // Values are bound first, and step() must move to the row before any column is read.
        s.bindAll(id);
        s.step();
        return std::vector<std::int64_t>{s.i64(0), s.i64(1), s.i64(2), s.i64(3)};
    });
    // 2350 points give level 2 and mini level 23. One level gained pays 25 and 23 mini levels pay
    // 10 each, 255 coins in all, from a single addPoints() call that crosses every step at once.
    EXPECT_EQ(row, (std::vector<std::int64_t>{2350, 2, 23, 1 * 25 + 23 * 10}));
    // Zero points is already level 1, and 1999 still is; the values fit one level per 1000 points
    // with a minimum of 1.
    EXPECT_EQ(levelForPoints(0), 1);
    EXPECT_EQ(levelForPoints(1999), 1);
    EXPECT_EQ(levelForPoints(12000), 12);
}

// Every row reader reads a column by the type of the field it fills: NULL
// as 0, "", false or none, anything else as SQLite converts it; a record
// may start past the first column; a reader that wants more columns than
// the row has fails instead of filling zeros.
TEST(RowReader, ReadsEachColumnByItsFieldsType) {
    // The defaults differ from what a NULL column must give (0, empty text, false), so a field the
    // reader skipped would show up in the comparison.
    struct Record {
        std::int64_t number = -1;
        std::string text = "unset";
        double real = -1;
        bool flag = true;
        std::optional<std::int64_t> maybeNumber;
        std::optional<std::string> maybeText;
        std::optional<double> maybeReal;

        // The order here is the column order. The tie holds references, so it serves for filling
        // the record as well as for comparing it, and it is not const, which is why the loop below
        // takes its cases by non-const reference.
        auto fields() { return std::tie(number, text, real, flag, maybeNumber, maybeText, maybeReal); }
    };
    struct Case {
        const char* select;
        Record want;
    } cases[] = {
        {"SELECT 'lead', 7, 'seven', 2.5, 2, 8, 'eight', 0.5", {7, "seven", 2.5, true, 8, "eight", 0.5}},
        {"SELECT 'lead', NULL, NULL, NULL, NULL, NULL, NULL, NULL",
         {0, "", 0.0, false, std::nullopt, std::nullopt, std::nullopt}},
        // SQLite's own conversions; an empty text is a value, not none.
        {"SELECT 'lead', '12', 34, '1.5', 0, '3', '', 0", {12, "34", 1.5, false, 3, "", 0.0}},
    };
    Database db(":memory:");
    db.read([&](Tx& tx) {
        for (auto& c : cases) {
            auto s = tx.prepare(c.select);
            // A failed ASSERT returns from this lambda only, not from the test.
            ASSERT_TRUE(s.step()) << c.select;
            // Column 0 holds 'lead', so the record starts at 1 and takes the remaining seven
            // columns.
            Record got = s.row<Record>(1);
            EXPECT_EQ(got.fields(), c.want.fields()) << c.select;
            // Reading fewer columns than the row has is fine. Starting the full record at 2 is
            // not: six columns are left for seven fields.
            auto [number, text] = s.values<std::int64_t, std::string>(1);
            EXPECT_EQ(number, c.want.number) << c.select;
            EXPECT_EQ(text, c.want.text) << c.select;
            EXPECT_THROW(s.row<Record>(2), DbError) << c.select;
        }
    });
}

TEST(DatabaseFile, ItsDataOutlivesTheConnection) {
    // The process id keeps test runs that go on at the same time out of each other's file.
    auto path = std::filesystem::temp_directory_path() / ("sv_db_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    {
        // The inner scope closes this connection before the file is opened again, so the value
        // below can only come from disk.
        Database db(path.string());
        migrate(db);
        db.transaction([](Tx& tx) { tx.exec("INSERT INTO meta (key, value) VALUES ('k', ?)", "v"); });
    }
    Database again(path.string());
    // Migrating an existing file must keep its rows.
    migrate(again);
    EXPECT_EQ(again.transaction([](Tx& tx) { return tx.queryText("SELECT value FROM meta WHERE key = 'k'"); }), "v");
    std::filesystem::remove(path);
    // SQLite may leave these files beside the database in WAL mode; remove() does not throw if
    // they are absent.
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
}

} // namespace
} // namespace svs

namespace svs {
namespace {

// Reads run on connections of their own: beside a write that is under way
// (seeing the state before it), beside each other, and never writing.
TEST(DatabaseFile, ReadsRunInParallelAndNeverWrite) {
    auto path = std::filesystem::temp_directory_path() / ("sv_db_par_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    {
        Database db(path.string(), 4);
        migrate(db);
        db.transaction([](Tx& tx) { tx.exec("INSERT INTO meta (key, value) VALUES ('k', 'before')"); });

        // The promises fix the order of events: writing reports that the update is done but not
        // committed, release lets the writer commit.
        std::promise<void> writing, release;
        std::thread writer([&] {
            db.transaction([&](Tx& tx) {
                tx.exec("UPDATE meta SET value = 'after' WHERE key = 'k'");
                writing.set_value();
                release.get_future().wait();
            });
        });
        writing.get_future().wait();
        auto start = std::chrono::steady_clock::now();
        // The writer still holds its transaction open, so a read sees the last committed value.
        EXPECT_EQ(db.read([](Tx& tx) { return tx.queryText("SELECT value FROM meta WHERE key = 'k'"); }), "before");
        // Two reads at once: the first waits inside its transaction for the second.
        std::promise<void> firstIn, secondDone;
        // This read cannot finish until the second one has. If reads ran one at a time, each would
        // wait for the other and the test would hang instead of failing.
        std::thread first([&] {
            db.read([&](Tx& tx) {
                // A query runs before the signal, so this read is under way when the second one
                // starts.
                tx.count("SELECT COUNT(*) FROM meta");
                firstIn.set_value();
                secondDone.get_future().wait();
            });
        });
        firstIn.get_future().wait();
        EXPECT_EQ(db.read([](Tx& tx) { return tx.count("SELECT COUNT(*) FROM meta"); }), 1);
        secondDone.set_value();
        first.join();
        // The writer is released only on the next line, so the reads timed here ended while its
        // transaction was open.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "reads waited for the write";
        release.set_value();
        // The join makes sure that the commit is done before the next read expects 'after'.
        writer.join();
        EXPECT_EQ(db.read([](Tx& tx) { return tx.queryText("SELECT value FROM meta WHERE key = 'k'"); }), "after");

        EXPECT_THROW(db.read([](Tx& tx) { tx.exec("UPDATE meta SET value = 'x'"); }), DbError);
        // A read that finds it must write is done again as a write.
        int runs = 0;
        // The first run is read-only and throws NeedsWrite; read() then calls the same lambda
        // again with a writable transaction. What a callback changes outside the database is not
        // undone, so runs ends at 2.
        db.read([&](Tx& tx) {
            ++runs;
            if (tx.readOnly()) throw NeedsWrite();
            tx.exec("UPDATE meta SET value = 'written' WHERE key = 'k'");
        });
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(db.read([](Tx& tx) { return tx.queryText("SELECT value FROM meta WHERE key = 'k'"); }), "written");
        // The same statement twice at once (a cached one is in use).
        db.read([](Tx& tx) {
            // meta holds one row. If both shared one cached statement, the outer step would have
            // used up that row and the inner step would find none.
            auto outer = tx.prepare("SELECT key FROM meta");
            ASSERT_TRUE(outer.step());
            auto inner = tx.prepare("SELECT key FROM meta");
            ASSERT_TRUE(inner.step());
            EXPECT_EQ(outer.text(0), inner.text(0));
        });
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

TEST_F(DatabaseTest, AnInMemoryReadMayNotWriteEither) {
    // A plain in-memory SQLite database belongs to one connection, so separate read connections
    // like those of a file would not see its tables. The ban on writing must hold here too.
    EXPECT_THROW(db.read([](Tx& tx) { tx.exec("INSERT INTO meta (key, value) VALUES ('r', 'w')"); }), DbError);
    std::int64_t id = newAccount(7);
    EXPECT_EQ(db.read([&](Tx& tx) { return coinsOf(tx, id); }), 7) << "and writes work after it";
}

} // namespace
} // namespace svs

namespace svs {
namespace {

// Under a steady stream of writes the WAL still starts over: it stays
// bounded instead of growing with every write of the run.
TEST(DatabaseFile, TheWalStaysBoundedUnderSteadyWrites) {
    auto path = std::filesystem::temp_directory_path() / ("sv_db_wal_" + std::to_string(::getpid()) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    {
        Database db(path.string(), 4, 1024);
        migrate(db);
        db.transaction([](Tx& tx) { tx.exec("INSERT INTO meta (key, value) VALUES ('n', '0')"); });
        // Every write adds at least a page: never started over, the WAL
        // would hold all 192 MB of them.
        constexpr std::uintmax_t kWritten = 192u * 1024 * 1024;
        std::uintmax_t largest = 0;
        std::uintmax_t writes = 0;
        // At 4096 bytes a page this makes 49152 transactions, each committed on its own.
        while (writes * 4096 < kWritten) {
            // The counter is also the value stored, so every update really changes the row.
            db.transaction([&](Tx& tx) { tx.exec("UPDATE meta SET value = ? WHERE key = 'n'", std::to_string(++writes)); });
            // The size is sampled on every 64th write, 768 times in all.
            if (writes % 64) continue;
            // With an error code, file_size() does not throw if the WAL is absent at that moment;
            // the sample is just skipped.
            std::error_code ec;
            auto size = std::filesystem::file_size(path.string() + "-wal", ec);
            if (!ec) largest = std::max(largest, size);
        }
        // The limit is 128 MB. A WAL that never started over would pass it after 32768 writes at
        // the latest.
        EXPECT_LT(largest, kWritten * 2 / 3) << writes << " writes";
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

} // namespace
} // namespace svs
