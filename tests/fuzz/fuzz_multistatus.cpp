// A server's bytes as a WebDAV Multi-Status answer: the reader and the VTODO reading of every
// member it yields must not crash, and a readable answer reads the same twice.
#include "FuzzCheck.h"
#include "core/sync/Multistatus.h"
#include "core/sync/VTodo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto answer = DavXml::readMultistatus(xml);
    if (!answer)
        return 0;
    const auto again = DavXml::readMultistatus(xml);
    check(again && again->responses.size() == answer->responses.size());
    for (const DavResponse& response : answer->responses) {
        check(!response.href.isEmpty());
        if (!response.calendarData.isEmpty())
            (void)VTodo::read(response.calendarData);
    }
    return 0;
}
