// The program's reader of what the .xls reading process sends, over any bytes,
// fed whole and in small pieces (as a pipe delivers them).

#include "ApoyoFuzz.h"
#include "libro/FlujoXls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo)
{
    const QByteArray todo(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
    peln::fuzz::Leer([&] {
        peln::LectorFlujoXls l(QStringLiteral("fuzz.xls"));
        l.agregar(todo);
        std::move(l).libro();
    });
    peln::fuzz::Leer([&] {
        peln::LectorFlujoXls l(QStringLiteral("fuzz.xls"));
        for (qsizetype i = 0; i < todo.size(); i += 3)
            l.agregar(todo.mid(i, 3));
        std::move(l).libro();
    });
    return 0;
}
