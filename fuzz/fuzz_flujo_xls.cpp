// The program's reader of what the .xls reading process sends, over any bytes,
// fed whole and in small pieces (as a pipe delivers them).

#include "ApoyoFuzz.h"
#include "libro/FlujoXls.h"

namespace {

// The bytes, `trozo` at a time, then the end.
class Bytes : public peln::OrigenXls {
public:
    Bytes(QByteArray datos, qsizetype trozo)
        : m_datos(std::move(datos))
        , m_trozo(trozo)
    {
    }
    Lectura leer(QByteArray& buf, int) override
    {
        if (m_pos >= m_datos.size())
            return Fin;
        buf.append(m_datos.mid(m_pos, m_trozo));
        m_pos += m_trozo;
        return Datos;
    }

private:
    QByteArray m_datos;
    qsizetype m_trozo, m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo)
{
    const QByteArray todo(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
    for (const qsizetype trozo : {std::max<qsizetype>(todo.size(), 1), qsizetype(3)})
        peln::fuzz::Leer([&] {
            peln::LeerXlsDe(
                QStringLiteral("fuzz.xls"), std::make_unique<Bytes>(todo, trozo), 5, peln::LimitesLectura());
        });
    return 0;
}
