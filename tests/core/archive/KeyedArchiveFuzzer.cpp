// libFuzzer target: reads any bytes as a keyed archive of the test model.
// Whatever reads successfully must write and read back again.

#include "ArchiveTestModel.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tq::archive;
    static const std::unique_ptr<ArchiveClassRegistry> registry = tq::test::makeTestRegistry();
    KeyedUnarchiver::Limits limits;
    limits.maxObjects = 100000;
    const KeyedUnarchiver reader(*registry, limits);

    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto read = reader.unarchive<tq::test::Sample>(bytes);
    if (!read.ok()) {
        (void)read.error().localizedDescription();
        return 0;
    }
    const auto written = KeyedArchiver(*registry).archive(read.value());
    if (!written.ok())
        abort();
    const auto again = reader.unarchive<tq::test::Sample>(written.value());
    if (!again.ok())
        abort();
    return 0;
}
