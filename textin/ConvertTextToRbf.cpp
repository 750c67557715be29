#include "textin/ConvertTextToRbf.h"

#include <memory>

#include "attrlib/RbfWriteInLayout.h"
#include "attrlib/RbfWriter.h"
#include "textin/TextAttributeReader.h"
#include "tool/Console.h"

void convertTextToRbf(IFile* input, IFile* output) {
    // Declared in the order of making, so that an exception releases the
    // reader (its buffer and open-table stack) before the writer.
    auto writer = std::make_unique<RbfWriter>();
    TextAttributeReader reader(input, writer.get());

    if (!gConverterOptions.cacheData) writer->setCachingEnabled(false);
    writer->initialise();
    reader.parse();

    writeInLayout(*writer, output, gConverterOptions.altLayout);

    verbosePrint(u"RBF stats:\n");
    verbosePrint(u"  %lu tables\n", writer->getTableCount());
    verbosePrint(u"  %lu keys\n", writer->getKeyCount());
    verbosePrint(u"  %lu data items via %lu indicies\n", writer->getDataCount(), writer->getIndexCount());
    verbosePrint(u"  %lu strings over %lu bytes\n", writer->getStringCount(), writer->getStringBytes());
    verbosePrint(u"  %lu bytes saved by caching\n", writer->getBytesSavedByCaching());
}
