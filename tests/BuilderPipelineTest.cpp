// With the writer on a second thread (ToRbfSettings::threads above 1), text
// and JSON become the same RBF bytes as on one, and fail with the same first
// error: the same records, with the same line and message. Blocks of a few
// bytes put block boundaries everywhere. The test names say "SeveralThreads"
// for the ThreadSanitizer build, which runs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/BuilderPipeline.h"
#include "halvane/Error.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfWriter.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"
#include "tests/support/FakeFile.h"
#include "tests/support/TextCorpus.h"
#include "textin/ConvertTextToRbf.h"
#include "textin/TextAttributeReader.h"

using namespace halvane;

namespace {

// The RBF bytes that `convert` writes to its output, or "error: " and the
// records it throws, one "file:line - message" line each.
std::string outcome(const std::function<void(IFile&)>& convert) {
    MemoryFile output;
    try {
        convert(output);
    } catch (QuorException* e) {
        std::string text = "error: " + describe(*e);
        delete e;
        return text;
    }
    return output.written();
}

enum class Form { Text, Json };

// Text comes as from a pipe, in pieces and of a size not known beforehand,
// so that even a short one takes the pipeline (and is replayed after the
// reading, as its calls fill no block); JSON comes as from a file.
std::string convert(Form form, std::string_view input, const ToRbfSettings& settings) {
    return outcome([&](IFile& output) {
        if (form == Form::Text) {
            FakeFile in{std::string(input), {4000}};
            convertTextToRbf(&in, &output, settings);
        } else {
            MemoryFile in(input);
            convertJsonToRbf(&in, &output, settings);
        }
    });
}

const size_t kBlockSizes[] = {1, 6, 64, 1000, kCallBlockBytes};

// Every setting that changes the bytes written, each with every block size.
void expectSameAsOneThread(Form form, std::string_view input, const std::string& name) {
    const ToRbfSettings kSettings[] = {
        {}, {.cacheData = false}, {.layout = RbfLayout::Canonical}, {.exactFloats = true}};
    for (const ToRbfSettings& base : kSettings) {
        std::string one = convert(form, input, base);
        for (size_t blockBytes : kBlockSizes) {
            ToRbfSettings two = base;
            two.threads = 2;
            two.callBlockBytes = blockBytes;
            EXPECT_TRUE(convert(form, input, two) == one)
                << name << ", blocks of " << blockBytes << ", cached " << base.cacheData << ", exact "
                << base.exactFloats << "; one thread gives: " << one.substr(0, 300);
        }
    }
}

std::string corpus(uint32_t seed, size_t bytes, bool sorted = true) {
    return makeTextCorpus({.seed = seed, .minBytes = bytes, .sortedKeys = sorted});
}

std::string jsonOf(const std::string& text) {
    MemoryFile in(text), rbf, json;
    convertTextToRbf(&in, &rbf);
    MemoryFile loaded(rbf.written());
    convertRbfToJson(&loaded, &json);
    return json.written();
}

// Byte edits in the spirit of a fuzzer: most break the input somewhere, a
// few leave it readable.
std::string mutate(std::string input, std::mt19937& random) {
    static constexpr std::string_view kPieces = "{}:;\"-.|e+f0123456789 \n\r\t#$_a[],\\";
    for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
        size_t at = random() % (input.size() + 1);
        char piece = kPieces[random() % kPieces.size()];
        switch (random() % 3) {
            case 0: input.insert(input.begin() + long(at), piece); break;
            case 1: input.erase(at, 1 + random() % 3); break;
            default:
                if (at < input.size()) input[at] = piece;
        }
    }
    return input;
}

TEST(BuilderPipeline, SeveralThreadsGiveOneThreadsBytesAndErrors) {
    const std::string text = corpus(7, 24 * 1024);
    const std::string unsorted = corpus(8, 24 * 1024, false);
    const std::string longString = "{ a: 1; s: \"" + std::string(5000, 'x') + "\"; " + std::string(300, 'k') + ": 2; }";
    const struct {
        const char* name;
        std::string input;
    } kTexts[] = {
        {"corpus", text},
        {"unsorted corpus", unsorted},
        {"empty", ""},
        {"one value", "5;"},
        {"special floats", "{ a: inf; b: nan; c: -inf; d: 1.5e-45f; }"},
        {"long string and key", longString},
        {"error at the first byte", "}" + text},
        {"error early", "{ a: 1; b: }" + text},
        {"error in the middle", text.substr(0, text.size() / 2) + "?" + text.substr(text.size() / 2)},
        {"error at the end", text + "x"},
        {"table left open", text.substr(0, text.size() - 5)},
        {"token too long", "{ s: \"" + std::string(3000, 'y')},
        {"UTF-16 mark", "\xFF\xFE{"},
    };
    for (const auto& c : kTexts) expectSameAsOneThread(Form::Text, c.input, c.name);

    const std::string json = jsonOf(text);
    const struct {
        const char* name;
        std::string input;
    } kJson[] = {
        {"JSON corpus", json},
        {"JSON typed floats", R"({"a": {"@float": "1.5"}, "b": {"@float": "NaN"}, "c": {}, "d": [1]})"},
        {"JSON error early", "{\"a\": 1, \"b\": }" + json},
        {"JSON error at the end", json + "x"},
        {"JSON cut short", json.substr(0, json.size() - 9)},
        {"JSON NUL byte", json.substr(0, json.size() / 3) + std::string(1, '\0') + json},
    };
    for (const auto& c : kJson) expectSameAsOneThread(Form::Json, c.input, c.name);
}

// The reading side numbers texts for the writer within a budget; texts
// past it, too many or too long in all, pass as bytes, and those numbered
// before still pass by number.
TEST(BuilderPipeline, TextsPastTheNumberingBudgetGiveOneThreadsBytes) {
    std::string manyKeys = "{ ";
    for (int i = 0; i < 200'000; ++i) manyKeys += "k" + std::to_string(i) + ": 1; ";
    manyKeys += "again: { k7: 2; k199999: 3; }; }";
    std::string longStrings = "{ ";
    auto entry = [&](int i) {
        std::string value = std::to_string(i);
        value.resize(1000, 'v');
        longStrings += "s: \"" + value + "\"; ";
    };
    for (int i = 0; i < 4'300; ++i) entry(i);
    for (int i : {0, 1, 4'299, 4'298}) entry(i);
    longStrings += "}";
    for (const std::string* input : {&manyKeys, &longStrings}) {
        std::string one = convert(Form::Text, *input, {});
        for (size_t blockBytes : {size_t(64), kCallBlockBytes})
            EXPECT_TRUE(convert(Form::Text, *input, {.threads = 2, .callBlockBytes = blockBytes}) == one)
                << input->substr(0, 40) << ", blocks of " << blockBytes;
    }
}

TEST(BuilderPipeline, SeveralThreadsGiveOneThreadsOutcomeOnRandomInputs) {
    std::mt19937 random(22);
    for (int round = 0; round < 60; ++round) {
        std::string text = corpus(uint32_t(100 + round), 1024 + random() % 6000, round % 2 == 0);
        Form form = round % 3 == 2 ? Form::Json : Form::Text;
        std::string input = form == Form::Json ? jsonOf(text) : text;
        if (round % 4 != 0) input = mutate(input, random);
        ToRbfSettings one{.cacheData = round % 5 != 1, .exactFloats = round % 7 == 3};
        ToRbfSettings two = one;
        two.threads = 2;
        two.callBlockBytes = kBlockSizes[random() % 4];
        EXPECT_TRUE(convert(form, input, two) == convert(form, input, one))
            << "round " << round << ", blocks of " << two.callBlockBytes;
    }
}

// A real writer that throws at one of its calls, counted from 0.
class FailingWriter final : public IAttributeBuilder {
public:
    explicit FailingWriter(uint64_t failAt) : failAt_(failAt) { writer.initialise(); }

    void setKey(const char* bytes, uint32_t count) override { step(), writer.setKey(bytes, count); }
    void setValueInteger(int32_t value) override { step(), writer.setValueInteger(value); }
    void setValueFloat(float value) override { step(), writer.setValueFloat(value); }
    void setValueString(const char* bytes, uint32_t count) override { step(), writer.setValueString(bytes, count); }
    void setValueBoolean(bool value) override { step(), writer.setValueBoolean(value); }
    void setValueTable(uint32_t table) override { step(), writer.setValueTable(table); }
    void pushTable() override { step(), writer.pushTable(); }
    uint32_t popTable() override { return step(), writer.popTable(); }
    void setTable() override { step(), writer.setTable(); }

    RbfWriter writer;
    uint64_t calls = 0;

private:
    void step() {
        if (calls == failAt_)
            throw new QuorException(u"writer", 7, nullptr, u"The writer fails at call %lu", uint32_t(calls));
        ++calls;
    }
    uint64_t failAt_;
};

// The text read into a FailingWriter, on one thread or through the pipeline.
std::string readIntoFailingWriter(std::string_view text, uint64_t failAt, const PipelineShape* shape) {
    return outcome([&](IFile& output) {
        FailingWriter target(failAt);
        MemoryFile input(text);
        auto read = [&](IAttributeBuilder& builder) { TextAttributeReader(&input, &builder).parse(); };
        if (shape)
            runBuilderPipeline(target, *shape, read);
        else
            read(target);
        target.writer.write(output);
    });
}

// Whichever fails first in call order is reported, the writer at a call or
// the reader at a byte after its calls, wherever the blocks end.
TEST(BuilderPipeline, SeveralThreadsReportTheFirstErrorInCallOrder) {
    const std::string text = corpus(3, 4000);
    FailingWriter counter(UINT64_MAX);
    MemoryFile input(text);
    TextAttributeReader(&input, &counter).parse();
    const uint64_t total = counter.calls;
    const std::string broken = text.substr(0, text.size() / 2) + "}" + text.substr(text.size() / 2);
    for (const std::string& input : {text, broken}) {
        for (uint64_t failAt : {uint64_t(0), uint64_t(1), uint64_t(57), total / 2 - 1, total / 2, total / 2 + 40,
                                total - 1, total, UINT64_MAX}) {
            std::string one = readIntoFailingWriter(input, failAt, nullptr);
            for (size_t blockBytes : kBlockSizes) {
                PipelineShape shape{.blockBytes = blockBytes, .blocks = 2 + uint32_t(failAt % 3)};
                EXPECT_TRUE(readIntoFailingWriter(input, failAt, &shape) == one)
                    << "fail at call " << failAt << " of " << total << ", blocks of " << blockBytes
                    << "; one thread gives: " << one.substr(0, 300);
            }
        }
    }
}

// A reader that would never end is stopped once the writer has failed.
TEST(BuilderPipeline, SeveralThreadsStopTheReaderWhenTheWriterFails) {
    for (size_t blockBytes : {size_t(8), size_t(4096)}) {
        FailingWriter target(5000);
        std::string message = outcome([&](IFile&) {
            runBuilderPipeline(target, {.blockBytes = blockBytes, .blocks = 3}, [](IAttributeBuilder& builder) {
                builder.pushTable();
                for (int32_t i = 0;; ++i) {
                    builder.setKey("k", 1);
                    builder.setValueInteger(i);
                    builder.setTable();
                }
            });
        });
        EXPECT_EQ(message, "error: writer:7 - The writer fails at call 5000");
    }
}

// Exceptions other than the library's records cross the threads as
// themselves, from either side.
TEST(BuilderPipeline, SeveralThreadsPassOtherExceptionsOn) {
    struct ThrowingWriter final : IAttributeBuilder {
        void setKey(const char*, uint32_t) override {}
        void setValueInteger(int32_t) override { throw std::runtime_error("writer"); }
        void setValueFloat(float) override {}
        void setValueString(const char*, uint32_t) override {}
        void setValueBoolean(bool) override {}
        void setValueTable(uint32_t) override {}
        void pushTable() override {}
        uint32_t popTable() override { return 0; }
        void setTable() override {}
    } target;
    auto writeOneInteger = [](IAttributeBuilder& builder) {
        for (int i = 0; i < 1000; ++i) builder.setKey("k", 1);
        builder.setValueInteger(1);
    };
    EXPECT_THROW(runBuilderPipeline(target, {.blockBytes = 16}, writeOneInteger), std::runtime_error);
    EXPECT_THROW(runBuilderPipeline(target, {.blockBytes = 16},
                                    [](IAttributeBuilder& builder) {
                                        for (int i = 0; i < 1000; ++i) builder.setKey("k", 1);
                                        throw std::length_error("reader");
                                    }),
                 std::length_error);
}

}  // namespace
