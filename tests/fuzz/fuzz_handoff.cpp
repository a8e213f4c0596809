// Any bytes as the body of a hand-off message: decoding never crashes, and what it accepts is
// what the sender would have sent for those arguments.
#include "FuzzCheck.h"
#include "platform/linux/SingleInstance.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QStringList> arguments = SingleInstance::decodeBody(body);
    if (!arguments)
        return 0;
    const QByteArray message = SingleInstance::encodeMessage(*arguments);
    check(message.size() >= 4);
    check(qFromBigEndian<quint32>(message.constData()) == quint32(message.size() - 4));
    check(SingleInstance::decodeBody(message.mid(4)) == arguments);
    check(SingleInstance::fits(*arguments) ==
          (message.size() - 4 <= SingleInstance::maxMessageSize));
    return 0;
}
