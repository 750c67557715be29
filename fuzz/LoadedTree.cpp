/*
 * Walks loaded attribute trees to measure them, compare two of them, check a sorted load against a
 * plain one, or write one out again through the writer. Each job has its own walker class, which
 * recurses from the root table and remembers tables by number, so that later uses of a shared
 * table cost one lookup. The functions at the end make a fresh walker for each call, so no table
 * numbers carry over from one tree to the next. A mismatch ends the run through fuzzFail or
 * fuzzCheck, so a walk goes on only while its checks hold.
 */
#include "fuzz/LoadedTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "halvane/RbfLimits.h"
#include "halvane/Replay.h"
#include "halvane/RgdDictionary.h"

namespace halvane {

namespace {

using ValuePtr = std::unique_ptr<IAttributeValue>;
using TablePtr = std::unique_ptr<IAttributeTable>;

std::string_view stringValue(IAttributeValue* v) {
    uint32_t length = 0;
    const char* text = v->getValueString(length);
    return {text, length};
}

// Seven significant digits, read back by the text reader's own arithmetic;
// near the top of the range the reading may round up to infinity.
bool nearlyEqual(float a, float b) {
    // Equal bits settle identical NaNs and infinities first; for these the subtraction below gives
    // NaN, which would not compare as close.
    if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) return true;
    if (std::isinf(b) && std::fabs(a) >= 1e38f && std::signbit(a) == std::signbit(b)) return true;
    // For finite values the slack is one part in ten thousand of the larger: 1.5 and 1.50001
    // differ by 0.00001 against 0.00015. The added 1e-42 matters near zero, where neighbouring
    // floats lie about 1.4e-45 apart and the relative part alone would be smaller than that step.
    return std::fabs(double(a) - double(b)) <= 1e-4 * std::max(std::fabs(double(a)), std::fabs(double(b))) + 1e-42;
}

// Sums are kept per table and added at each use, so a table of 2 plain entries used 3 times adds 6
// while being walked once. The flags in facts_ start true and are only ever cleared.
class Measure {
public:
    TreeFacts run(IAttributeTable* root) {
        Sizes sizes = visit(root);
        facts_.expansion = sizes.entries;
        facts_.text = sizes.text;
        return facts_;
    }

private:
    struct Sizes {
        uint64_t entries = 0, text = 0;
    };

    // Adds one entry's value to its table's sizes, reading it through its getter.
    struct Entry {
        Measure& m;
        IAttributeValue& v;
        Sizes& sizes;

        void string(std::string_view s) {
            sizes.text += 2 * s.size();
            if (s.find('"') != std::string_view::npos) m.facts_.textSafe = false;
        }
        void boolean(bool) {}
        void floating(float f) {
            if (!std::isfinite(f)) m.facts_.textSafe = false;
        }
        void integer(int32_t) {}
        void table(IAttributeTable& child) {
            fuzzCheck(child.getTableNumber() == v.getValueTableNumber(), "a table value names another table");
            Sizes below = m.visit(&child);
            sizes.entries += below.entries;
            // The child's sum was taken as if it were the root, so each entry below it is charged
            // one more level here. An entry at the third level is charged once in its own table
            // and once in each of the two above.
            sizes.text += below.text + kRbfTextPerLevel * below.entries;
        }
        void unknown(uint32_t) {
            m.facts_.knownTypes = false;
            m.facts_.textSafe = false;
        }
    };

    Sizes visit(IAttributeTable* table) {
        auto known = sizes_.find(table->getTableNumber());
        if (known != sizes_.end()) return known->second;
        uint32_t count = table->getChildCount();
        Sizes sizes;
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr v(table->getChild(i));
            uint32_t length = 0;
            const char* name = RgdDictionary::getSingleton()->hashToAscii(v->getName(), length);
            if (std::string_view(name, length) != halvane::keyOf(*v))
                fuzzFail("the dictionary gives a key of the file another text");
            sizes.entries += 1;
            sizes.text += kRbfTextPerEntry + kRbfTextPerLevel + 2 * uint64_t(length);
            halvane::visitValue(*v, Entry{*this, *v, sizes});
        }
        // Stored only when the children are summed, so no table may contain itself. It inserts
        // afresh instead of reusing known, which the recursion may have invalidated.
        sizes_.emplace(table->getTableNumber(), sizes);
        return sizes;
    }

    TreeFacts facts_;
    std::unordered_map<uint32_t, Sizes> sizes_;
};

class Compare {
public:
    Compare(const char* what, bool nearFloats) : what_(what), nearFloats_(nearFloats) {}

    void tables(IAttributeTable* a, IAttributeTable* b) {
        // The pair is the key, since the two trees may number equal tables differently and one
        // table of a may face several of b. It is marked before its children are compared; a
        // difference ends the run, so a marked pair does not hide one.
        if (!seen_.emplace(a->getTableNumber(), b->getTableNumber()).second) return;
        uint32_t count = a->getChildCount();
        if (count != b->getChildCount()) fail("child counts differ");
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr x(a->getChild(i)), y(b->getChild(i));
            // Pushed before the checks so that fail includes this key; a shared table is reported
            // under the path that first reached it.
            path_.emplace_back(halvane::keyOf(*x));
            if (halvane::keyOf(*x) != halvane::keyOf(*y)) fail("keys differ");
            uint32_t type = x->getType();
            if (type != y->getType()) fail("types differ");
            if (type == eAttributeString) {
                if (stringValue(x.get()) != stringValue(y.get())) fail("strings differ");
            } else if (type == eAttributeTable) {
                TablePtr p(x->getValueTable()), q(y->getValueTable());
                tables(p.get(), q.get());
            } else if (type == eAttributeFloat && nearFloats_) {
                if (!nearlyEqual(x->getValueFloat(), y->getValueFloat())) fail("floats differ");
            } else if (x->getRawValue() != y->getRawValue()) {
                fail("values differ");
            }
            path_.pop_back();
        }
    }

private:
    [[noreturn]] void fail(const char* how) {
        std::string where;
        for (const std::string& key : path_) where += "/" + key;
        fuzzFail(std::string(what_) + ": " + how + " at " + (where.empty() ? "/" : where));
    }

    const char* what_;
    bool nearFloats_;
    std::set<std::pair<uint32_t, uint32_t>> seen_;
    std::vector<std::string> path_;
};

class SortCheck {
public:
    void tables(IAttributeTable* plain, IAttributeTable* sorted) {
        // One number is enough here, unlike in Compare: the next check requires both tables to
        // have the same one.
        if (!seen_.insert(plain->getTableNumber()).second) return;
        fuzzCheck(plain->getTableNumber() == sorted->getTableNumber(), "sorting changed a table number");
        uint32_t count = plain->getChildCount();
        fuzzCheck(count == sorted->getChildCount(), "sorting changed a child count");
        std::vector<std::pair<std::string, uint32_t>> expected;  // key text, position in file order
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr v(plain->getChild(i));
            expected.emplace_back(halvane::keyOf(*v), i);
        }
        // The comparison looks at the key only and leaves ties to the stable sort: keys b, a, b at
        // 0, 1, 2 give the positions 1, 0, 2.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr s(sorted->getChild(i)), p(plain->getChild(expected[i].second));
            // Compares data numbers, not keys, so that two entries under one key in the wrong
            // order are noticed when their data numbers differ.
            if (s->getDataNumber() != p->getDataNumber())
                fuzzFail("table " + std::to_string(plain->getTableNumber()) + ": child " + std::to_string(i) +
                         " is out of order once sorted");
            if (s->getType() == eAttributeTable) {
                TablePtr a(p->getValueTable()), b(s->getValueTable());
                tables(a.get(), b.get());
            }
        }
    }

private:
    std::set<uint32_t> seen_;
};

class Replay {
    // One entry's value; a table's was written before, as `tableNumber`.
    struct Value {
        RbfWriter& writer;
        uint32_t tableNumber;

        void string(std::string_view s) { writer.setValueString(s.data(), static_cast<uint32_t>(s.size())); }
        void boolean(bool b) { writer.setValueBoolean(b); }
        void floating(float f) { writer.setValueFloat(f); }
        void integer(int32_t i) { writer.setValueInteger(i); }
        void table(IAttributeTable&) { writer.setValueTable(tableNumber); }
        [[noreturn]] void unknown(uint32_t) { fuzzFail("replay of a value of unknown type"); }
    };

public:
    explicit Replay(RbfWriter& writer) : writer_(writer) {}

    // Children first, so that every table is written at the top level and
    // a shared table only once.
    uint32_t table(IAttributeTable* t) {
        auto done = written_.find(t->getTableNumber());
        if (done != written_.end()) return done->second;
        uint32_t count = t->getChildCount();
        // Filled in a first pass, before this table is opened. Entries that are not tables keep 0,
        // which only Value::table would use.
        std::vector<uint32_t> childTables(count, 0);
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr v(t->getChild(i));
            if (v->getType() == eAttributeTable) {
                TablePtr child(v->getValueTable());
                childTables[i] = table(child.get());
            }
        }
        writer_.pushTable();
        for (uint32_t i = 0; i < count; ++i) {
            ValuePtr v(t->getChild(i));
            std::string_view key = halvane::keyOf(*v);
            writer_.setKey(key.data(), static_cast<uint32_t>(key.size()));
            halvane::visitValue(*v, Value{writer_, childTables[i]});
            writer_.setTable();
        }
        uint32_t number = writer_.popTable();
        written_.emplace(t->getTableNumber(), number);
        return number;
    }

private:
    RbfWriter& writer_;
    std::unordered_map<uint32_t, uint32_t> written_;
};

}  // namespace

bool TreeFacts::withinBounds() const { return expansion <= kRbfExpansionCap && text <= kRbfTextCap; }

TreeFacts measureTree(IAttributeTable* root) { return Measure().run(root); }

void expectSameTree(IAttributeTable* a, IAttributeTable* b, const char* what, bool nearFloats) {
    Compare(what, nearFloats).tables(a, b);
}

void expectSortedTree(IAttributeTable* plain, IAttributeTable* sorted) { SortCheck().tables(plain, sorted); }

uint32_t replayTree(IAttributeTable* root, RbfWriter& writer) {
    uint32_t number = Replay(writer).table(root);
    // Runs after the last popTable, when this walk has no table open, and leaves the root table as
    // the writer's current value.
    writer.setValueTable(number);
    return number;
}

}  // namespace halvane
