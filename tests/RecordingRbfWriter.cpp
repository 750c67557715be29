// Stands in for the library's RbfWriter in textin_reader_tests: every call is
// appended to writerCalls, prefixed with the number of the writer it was made
// on (1 for the first writer constructed in a test, 2 for the next). The
// counters give 10 × writer number + 1 .. 7, so statistics show which writer
// they came from.
#include "tests/RecordingRbfWriter.h"

#include <cstdio>
#include <cstring>

#include "attrlib/RbfWriter.h"

// The log and the count below are globals that nothing here resets, so a test that expects numbers
// from 1 must empty this string and zero writersMade before it makes a writer.
std::string writerCalls;
int writersMade = 0;

// The count of closed tables belongs to one writer, so the indices popTable returns start at 0
// again for the next one.
struct RbfWriter::Impl {
    int number;
    uint32_t tablesClosed = 0;
};

namespace {
void record(const RbfWriter::Impl& w, const std::string& call) {
    if (!writerCalls.empty()) writerCalls += ' ';
    writerCalls += std::to_string(w.number) + ':' + call;
}
}  // namespace

RbfWriter::RbfWriter() : impl_(new Impl{++writersMade}) {}
// The log shows when a writer dies relative to the calls on others; impl_ is still usable here
// because members are destroyed after this body.
RbfWriter::~RbfWriter() { record(*impl_, "~"); }

void RbfWriter::setCachingEnabled(bool enabled) { record(*impl_, enabled ? "cache(on)" : "cache(off)"); }
void RbfWriter::initialise() { record(*impl_, "init"); }
void RbfWriter::setKey(const char* bytes, uint32_t count) { record(*impl_, "key(" + std::string(bytes, count) + ")"); }
void RbfWriter::setValueInteger(int32_t value) { record(*impl_, "int(" + std::to_string(value) + ")"); }
// Logged as the eight hex digits of the bit pattern, so no decimal rounding can hide a difference:
// 1.5f gives "float(3fc00000)".
void RbfWriter::setValueFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", bits);
    record(*impl_, std::string("float(") + hex + ")");
}
void RbfWriter::setValueString(const char* bytes, uint32_t count) {
    record(*impl_, "str(" + std::string(bytes, count) + ")");
}
void RbfWriter::setValueBoolean(bool value) { record(*impl_, value ? "bool(true)" : "bool(false)"); }
void RbfWriter::setValueTable(uint32_t index) { record(*impl_, "table(" + std::to_string(index) + ")"); }
void RbfWriter::pushTable() { record(*impl_, "push"); }
uint32_t RbfWriter::popTable() {
    record(*impl_, "pop");
    return impl_->tablesClosed++;
}
void RbfWriter::setTable() { record(*impl_, "set"); }
// Reads only the target's number and logs nothing on the target: writer 1 rewriting into writer 2
// adds "1:rewrite(2)".
void RbfWriter::rewriteInAltLayout(RbfWriter* target) {
    record(*impl_, "rewrite(" + std::to_string(target->impl_->number) + ")");
}
// The three bytes are the same whatever was recorded; they only show that output reached the file.
void RbfWriter::writeToFile(IFile* file, bool canonical) {
    record(*impl_, canonical ? "write(canonical)" : "write");
    file->write("RBF", 1, 3);
}

uint32_t RbfWriter::getTableCount() const { return uint32_t(impl_->number * 10 + 1); }
uint32_t RbfWriter::getKeyCount() const { return uint32_t(impl_->number * 10 + 2); }
uint32_t RbfWriter::getDataCount() const { return uint32_t(impl_->number * 10 + 3); }
uint32_t RbfWriter::getIndexCount() const { return uint32_t(impl_->number * 10 + 4); }
uint32_t RbfWriter::getStringCount() const { return uint32_t(impl_->number * 10 + 5); }
uint32_t RbfWriter::getStringBytes() const { return uint32_t(impl_->number * 10 + 6); }
uint32_t RbfWriter::getBytesSavedByCaching() const { return uint32_t(impl_->number * 10 + 7); }
