// A builder that records every call made on it, for tests of the text
// reader: "key(a) int(1) set push pop table(0) ...". popTable numbers the
// tables in the order they close.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "halvane/IAttributeBuilder.h"

namespace halvane {

class RecordingBuilder : public IAttributeBuilder {
public:
    std::string calls;

    void setKey(const char* bytes, uint32_t count) override { record("key(" + std::string(bytes, count) + ")"); }
    void setValueInteger(int32_t value) override { record("int(" + std::to_string(value) + ")"); }
    void setValueFloat(float value) override {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", bits);
        record(std::string("float(") + hex + ")");
    }
    void setValueString(const char* bytes, uint32_t count) override {
        record("str(" + std::string(bytes, count) + ")");
    }
    void setValueBoolean(bool value) override { record(value ? "bool(true)" : "bool(false)"); }
    void setValueTable(uint32_t index) override { record("table(" + std::to_string(index) + ")"); }
    void pushTable() override { record("push"); }
    uint32_t popTable() override {
        record("pop");
        return tablesClosed_++;
    }
    void setTable() override { record("set"); }

private:
    void record(const std::string& call) {
        if (!calls.empty()) calls += ' ';
        calls += call;
    }

    uint32_t tablesClosed_ = 0;
};

}  // namespace halvane
