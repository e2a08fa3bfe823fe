/*
 * Decodes the shared strings of an .xlsx part while it arrives in blocks. agregar appends each
 * block and scans up to the last complete text, leaving the remainder in m_pendiente for the next
 * block. escanear gathers the <t> texts of each <si>, skipping those inside rPh, and gives each
 * finished text to m_cada. terminar scans what is left and checks that no text or phonetic run is
 * left open.
 */
#include "CadenasXlsx.h"

#include "EscanerXml.h"

namespace peln {

QString DecodificarEscapesXlsx(QString t)
{
    if (!t.contains(QLatin1String("_x")))
        return t;
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // An escape needs seven characters, as in "_x0041_", which becomes "A". If the four
        // characters are not hex, the underscore is kept as it is.
        if (t[i] == u'_' && i + 6 < t.size() && t[i + 1] == u'x' && t[i + 6] == u'_') {
            bool ok = false;
            const uint codigo = QStringView(t).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                r += QChar(static_cast<char16_t>(codigo));
                i += 6;
                continue;
            }
        }
        r += t[i];
    }
    return r;
}

CadenasXlsx::CadenasXlsx(std::function<void(QString&&)> cada, qsizetype maxCaracteres)
    : m_cada(std::move(cada))
    , m_max(maxCaracteres)
{
}

bool CadenasXlsx::agregar(const QByteArray& bloque)
{
    if (m_problema != Ninguno)
        return false;
    m_pendiente += bloque;
    // Complete texts are scanned at once; what follows the last one waits for more.
    const qsizetype fin = std::max(m_pendiente.lastIndexOf("</si>"), m_pendiente.lastIndexOf("<si/>"));
    if (fin < 0) {
        // A text's XML takes at most a few bytes a character.
        if (m_pendiente.size() > 8 * m_max + 4096) {
            m_problema = Larga;
            return false;
        }
        return true;
    }
    return escanear(fin + 5);
}

bool CadenasXlsx::terminar()
{
    return m_problema == Ninguno && escanear(m_pendiente.size()) && m_actual.isEmpty() && m_fonetica == 0;
}

bool CadenasXlsx::escanear(qsizetype hasta)
{
    // The scanner reads m_pendiente in place, so the bytes may be removed only after the scan
    // ends.
    const QByteArray parte = QByteArray::fromRawData(m_pendiente.constData(), hasta);
    EscanerXml x(parte);
    for (auto e = x.siguiente(); e != EscanerXml::FinDocumento; e = x.siguiente()) {
        if (e == EscanerXml::Inicio) {
            if (x.nombre() == "si") {
                m_actual.clear();
                m_fonetica = 0;
            } else if (x.nombre() == "rPh") {
                ++m_fonetica;
            } else if (x.nombre() == "t" && m_fonetica == 0) {
                m_actual += x.textoElemento();
                // Checked after every <t>, so a text split into many runs is stopped as soon as it
                // passes the limit.
                if (m_actual.size() > m_max) {
                    m_problema = Larga;
                    return false;
                }
            }
        } else if (e == EscanerXml::Fin) {
            if (x.nombre() == "si") {
                m_cada(DecodificarEscapesXlsx(std::move(m_actual)));
                m_actual = QString();
            } else if (x.nombre() == "rPh") {
                --m_fonetica;
            }
        }
    }
    if (x.error()) {
        // The scanner's tipoDocumento() decides whether the problem is TipoDocumento rather than
        // Danada.
        m_problema = x.tipoDocumento() ? TipoDocumento : Danada;
        return false;
    }
    m_pendiente.remove(0, hasta);
    return true;
}

} // namespace peln
