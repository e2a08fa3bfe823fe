// .xlsx rows of one sheet through the workbook library's row reader (the viewer
// reads every sheet through the same one), as the texts the import takes.

#include "FuenteFilas.h"

#include "data/Error.h"
#include "import/ReglasImportacion.h"
#include "libro/FilasXlsx.h"

namespace peln::importar {

namespace {

// Characters of text the sheet's cells may give in all.
constexpr qint64 MaxTextoHoja = qint64(1) << 28;

class LectorXlsx : public FuenteFilas {
public:
    LectorXlsx(const QString& archivo, const OpcionesLectura& o)
        : FuenteFilas(archivo)
        , m_sepDecimal(o.separadorDecimal)
    {
        try {
            // Every column of the sheet: a value past the header refuses its row.
            TopesXlsx topes;
            topes.largoCelda = MaxLargoFila;
            topes.textoFila = MaxLargoFila;
            topes.textoTotal = MaxTextoHoja;
            m_libro = std::make_unique<LectorFilasXlsx>(archivo, topes);
            int hoja = 0;
            if (!o.hoja.isEmpty()) {
                hoja = m_libro->hojaLlamada(o.hoja);
                if (hoja < 0)
                    FallarArchivo(QStringLiteral("el libro no tiene la hoja \"%1\"").arg(o.hoja));
            }
            m_libro->preparar({hoja});
            m_libro->abrirHoja(hoja);
            if (!m_libro->fila(m_filaXlsx))
                FallarArchivo(QStringLiteral("la hoja está vacía"));
            QStringList nombres;
            textos(nombres);
            FijarColumnas(nombres);
            m_fila = m_filaXlsx.numero;
        } catch (const FalloXlsx& e) {
            fallar(e);
        }
    }

    bool Siguiente(QStringList& valores) override
    {
        try {
            if (!m_libro->fila(m_filaXlsx))
                return false;
        } catch (const FalloXlsx& e) {
            fallar(e);
        }
        m_fila = m_filaXlsx.numero;
        m_rechazo = std::move(m_filaXlsx.rechazo);
        textos(valores);
        AjustarAncho(valores);
        return true;
    }

    double Avance() const override { return m_libro->avance(); }

protected:
    // The row of the sheet being scanned.
    qint64 filaEnLectura() const override { return m_libro ? m_libro->filaEnLectura() : m_fila + 1; }

private:
    [[noreturn]] void fallar(const FalloXlsx& e) const
    {
        if (e.fila > 0)
            Fallar(e.motivo);
        FallarArchivo(e.motivo);
    }

    // The row's cells as texts, by column: empty where the sheet has none.
    void textos(QStringList& valores)
    {
        valores.clear();
        for (CeldaEnFila& c : m_filaXlsx.celdas) {
            while (valores.size() < c.col)
                valores << QString();
            valores << texto(c.celda);
        }
    }

    QString texto(Celda& c)
    {
        switch (c.tipo) {
        case TipoCelda::Vacia:
            return QString();
        case TipoCelda::Texto:
            m_textoHoja += c.texto.size();
            if (m_textoHoja > MaxTextoHoja)
                Fallar(
                    QStringLiteral("la hoja tiene más de %L1 caracteres de texto; es demasiado grande para importarla")
                        .arg(MaxTextoHoja));
            return std::move(c.texto);
        case TipoCelda::Logico:
            return c.numero != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case TipoCelda::Fecha:
            // As the viewer shows it, not as its serial number.
            return TextoFecha(c.numero);
        case TipoCelda::Numero: {
            // Most stored numbers are already written as TextoNumero writes them.
            QString& v = c.texto;
            const bool negativo = v.startsWith(u'-');
            if (NumeroCanonico(negativo ? v.mid(1) : v, u'.') && v != u"0" && v != u"-0") {
                if (m_sepDecimal != u'.')
                    v.replace(u'.', m_sepDecimal);
                return std::move(v);
            }
            return TextoNumero(c.numero, m_sepDecimal);
        }
        }
        return QString();
    }

    QChar m_sepDecimal;
    std::unique_ptr<LectorFilasXlsx> m_libro;
    FilaXlsx m_filaXlsx;
    qint64 m_textoHoja = 0;
};

} // namespace

QStringList HojasXlsx(const QString& archivo)
{
    try {
        return LectorFilasXlsx(archivo, TopesXlsx()).nombres();
    } catch (const FalloXlsx& e) {
        throw ErrorUsuario(QStringLiteral("No se pudo leer el archivo \"%1\": %2.").arg(archivo, e.motivo));
    }
}

std::unique_ptr<FuenteFilas> AbrirXlsx(const QString& archivo, const OpcionesLectura& opciones)
{
    return std::make_unique<LectorXlsx>(archivo, opciones);
}

} // namespace peln::importar
