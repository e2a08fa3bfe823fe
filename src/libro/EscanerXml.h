#pragma once
// A minimal pull scanner for the large, regular parts of an .xlsx file (sheet
// data, shared strings): elements, attributes and text over the raw UTF-8
// bytes, without building strings for what the reader skips. Comments,
// processing instructions and CDATA are handled; a document type declaration is
// an error (tipoDocumento()).

#include <QByteArray>
#include <QString>
#include <string_view>

namespace peln {

class EscanerXml {
public:
    enum Evento { Inicio, Fin, Texto, FinDocumento };

    explicit EscanerXml(const QByteArray& datos)
        : m_p(datos.constData())
        , m_fin(datos.constData() + datos.size())
    {
    }

    Evento siguiente();
    // Local name of the element of the last Inicio or Fin (prefix removed).
    std::string_view nombre() const { return m_nombre; }
    // Raw value of an attribute of the last Inicio, by local name; empty when absent.
    std::string_view atributo(std::string_view nombre, bool* existe = nullptr) const;
    // The text of the last Texto event, entities decoded.
    QString texto() const;
    // The decoded text of the current element up to its end tag.
    QString textoElemento();
    bool error() const { return m_error; }
    // The error is a document type declaration.
    bool tipoDocumento() const { return m_tipoDocumento; }
    // Bytes of the data scanned so far (after a Fin: just past its end tag).
    qsizetype consumidos(const QByteArray& datos) const { return m_p - datos.constData(); }

    static QString Decodificar(std::string_view crudo);

private:
    const char* m_p;
    const char* m_fin;
    std::string_view m_nombre, m_atributos, m_texto;
    bool m_cdata = false, m_finPendiente = false, m_error = false, m_tipoDocumento = false;
};

} // namespace peln
